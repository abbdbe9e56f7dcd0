#pragma once

#include <QString>
#include <exception>

// The catalog refused because its signature did not verify. All values are equal.
class CatalogError : public std::exception {
public:
    enum class Case { badSignature };

    static CatalogError badSignature() { return CatalogError(); }

    Case kind() const { return Case::badSignature; }
    // The complete sentence the user sees.
    QString errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const CatalogError&) const { return true; }
};

// A signed catalog whose document cannot be read (top level not an object, or no
// "products" array). It carries no user text of its own.
class CatalogReadError : public std::exception {
public:
    explicit CatalogReadError(QString detail) : m_detail(std::move(detail)) {}

    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return "catalog document cannot be read"; }

private:
    QString m_detail;
};
