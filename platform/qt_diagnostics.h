#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVanteloDiag)

namespace platform {
// Routes the diagnostic output into the "vantelo.diag" logging category.
void InstallQtDiagnosticSink();
}  // namespace platform
