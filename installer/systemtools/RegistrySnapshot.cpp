/*
 * Runs the registry tool on the first call that needs it and answers from the set of identifiers
 * parsed out of that run.
 */
#include "RegistrySnapshot.h"

#include "ChildProcess.h"
#include "RegistryListing.h"

#include <installer/SystemError.h>
#include <platform/process/SystemTools.h>

namespace {

QString wholeListing(std::chrono::milliseconds limit) {
    try {
        const ChildProcess::Result result = ChildProcess::run(
            SystemTools::program(SystemTools::pluginkit()), {QStringLiteral("-m")}, limit);
        // The exit code is not looked at: a tool that ends by itself with a failure still has its
        // output parsed.
        return result.timedOut ? QString() : QString::fromUtf8(result.output);
    } catch (const SystemError&) {
        return {};
    }
}

} // namespace

RegistrySnapshot::RegistrySnapshot(std::chrono::milliseconds limit) : m_limit(limit) {}

std::chrono::milliseconds RegistrySnapshot::standardLimit() {
    return SystemTools::timeLimit(SystemTools::pluginkit());
}

void RegistrySnapshot::take() const {
    std::call_once(m_taken,
                   [this] { m_identifiers = RegistryListing::identifiers(wholeListing(m_limit)); });
}

bool RegistrySnapshot::lists(const QString& identifier) const {
    // Once this returns the set no longer changes, so the lookup below needs no lock.
    take();
    return !identifier.isEmpty() && m_identifiers.contains(identifier);
}
