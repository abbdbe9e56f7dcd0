#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

// The subcommands of ostrel-catalog. Each returns the process exit code and prints to the
// given streams; the private key is only ever written to the file the maker names.
class CatalogTool {
public:
    CatalogTool(std::FILE* out, std::FILE* err) : m_out(out), m_err(err) {}

    // Runs the command line without the program name.
    int run(const QStringList& arguments);

private:
    int keygen(const QString& privateKeyFile);
    int pubkey(const QString& privateKeyFile);
    int sign(const QString& privateKeyFile, const QString& catalogFile, bool allowDropped);
    int verify(const QString& publicKey, const QString& catalogFile, const QString& signatureFile);

    // Prints every entry of `catalog` the program would leave out, and why; true when there
    // is none.
    bool reportDropped(const QString& catalogFile, const QByteArray& catalog);

    int usage();
    int fail(const QString& message);
    void print(std::FILE* stream, const QString& line);

    std::FILE* m_out;
    std::FILE* m_err;
};
