/*
 * Turns the program's message enums into Qt's and back, and sends every prompt through one
 * Prompter. DesktopPrompter shows real Qt dialogs. SetPrompter stores another in a function-local
 * static pointer, and Prompts() prefers that pointer when it is set. ShowMessage packs its
 * arguments into a MessageRequest for whichever prompter is in force.
 */
#include "platform/prompts.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/dialog_window.h"

namespace platform {

namespace {

// The return after the switch covers only a value outside the enumerators.
QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesYesToAllNoCancel:
        return QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Every code other than the four listed becomes Cancel, so an unexpected result reads as a
// refusal.
MsgResult FromQt(int button) {
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::YesToAll: return MsgResult::YesToAll;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
    }
}

class DesktopPrompter : public Prompter {
public:
    MsgResult Message(const MessageRequest& request) override {
        QString caption = QString::fromStdString(request.caption.empty() ? kApplicationName : request.caption);
        QMessageBox box(ToQt(request.icon), caption, QString::fromStdString(request.text),
                        ToQt(request.buttons), request.parent);
        MakeDialogWindow(&box, request.parent);
        return FromQt(box.exec());
    }
    int RunDialog(QDialog& dialog) override { return dialog.exec(); }
    // Shown with show() rather than exec(), the dialog gets no modal state. The local loop blocks
    // here until finished fires, and then result() holds the code the dialog closed with.
    int RunMainWindow(QDialog& dialog) override {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.show();
        loop.exec();
        return dialog.result();
    }
    std::optional<std::string> ChooseFile(QWidget* parent, const std::string& title,
                                          const std::string& start, const std::string& filter) override {
        QString file = QFileDialog::getOpenFileName(parent, QString::fromStdString(title),
                                                    QString::fromStdString(start),
                                                    QString::fromStdString(filter));
        if (file.isEmpty()) return std::nullopt;
        return file.toStdString();
    }
    std::optional<std::string> ChooseProgram(QWidget* parent, const std::string& title) override {
        // Programs have no extension here: the dialog lists the files that may be run.
        QFileDialog dialog(parent, QString::fromStdString(title), QStringLiteral("/usr/bin"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // AllDirs keeps every folder listed whatever the name filter. Files with Executable lists
        // only files the user may run, and NoDotAndDotDot hides "." and "..".
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        dialog.setNameFilter(QFileDialog::tr("Programs (*)"));
        MakeDialogWindow(&dialog, parent);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // encodeName gives the path in the file system's local encoding, where ChooseFile converts
        // with toStdString.
        return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    }
};

// A function-local static is set to null on first use, whatever order the program's static objects
// are built in.
Prompter*& Installed() {
    static Prompter* installed = nullptr;
    return installed;
}

}  // namespace

Prompter& Prompts() {
    static DesktopPrompter desktop;
    return Installed() ? *Installed() : desktop;
}

void SetPrompter(Prompter* prompter) { Installed() = prompter; }

MsgResult ShowMessage(QWidget* parent, const std::string& text, const std::string& caption,
                      MsgButtons buttons, MsgIcon icon) {
    MessageRequest request;
    request.parent = parent;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    return Prompts().Message(request);
}

}  // namespace platform
