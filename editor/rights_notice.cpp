// Alt+C: a notice of rights, with the year the photo was taken and the
// owner's name, typed into the Keywords or Caption field at the caret.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <ctime>

#include "app/photo_app.h"
#include "editor/photo_commands.h"
#include "platform/app_paths.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

std::string OwnerName() {
    if (CPhotoApp* app = CPhotoApp::Instance()) return app->m_strOwnerName;
    return platform::UserFullName();
}

}  // namespace

std::string RightsNotice(std::time_t taken, const std::string& owner, bool forCaption) {
    std::tm local{};
    localtime_r(&taken, &local);
    char year[16];
    std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
    return std::string("Copyright \u00A9 ") + year + ", " + owner +
           (forCaption ? ".\nAll Rights Reserved." : ". All Rights Reserved.");
}

void InsertRightsNotice(QWidget* window, int focus, std::time_t taken) {
    if (focus != res::IDC_CAPTION && focus != res::IDC_KEYWORDS) return;
    std::string notice = RightsNotice(taken, OwnerName(), focus == res::IDC_CAPTION);
    // Typed in as the user would, so that it can be undone and the form follows it.
    QString text = QString::fromStdString(notice);
    if (focus == res::IDC_CAPTION) FindControl<QPlainTextEdit>(window, res::IDC_CAPTION)->insertPlainText(text);
    else FindControl<QLineEdit>(window, res::IDC_KEYWORDS)->insert(text);
}
