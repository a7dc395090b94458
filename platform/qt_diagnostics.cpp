/*
 * Sends each diagnostic text to the declared logging category at debug level, one message per
 * call, with its trailing newlines cut off.
 */
#include "platform/qt_diagnostics.h"

#include "platform/diagnostics.h"

Q_LOGGING_CATEGORY(lcVanteloDiag, "vantelo.diag")

namespace platform {

void InstallQtDiagnosticSink() {
    SetDiagnosticSink([](std::string_view text) {
        QByteArray line(text.data(), static_cast<qsizetype>(text.size()));
        while (line.endsWith('\n')) line.chop(1);
        qCDebug(lcVanteloDiag).noquote() << QString::fromUtf8(line);
    });
}

}  // namespace platform
