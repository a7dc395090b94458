#pragma once
// Every modal question the program asks passes through here: message boxes,
// file choice and the results of modal dialogs. Tests install their own
// Prompter to answer them without a person at the keyboard.
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesYesToAllNoCancel };
enum class MsgIcon { None, Information, Warning, Question, Error };
enum class MsgResult { Ok, Cancel, Yes, No, YesToAll };

struct MessageRequest {
    QWidget* parent = nullptr;
    std::string text;
    std::string caption;  // empty: the application name
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgResult Message(const MessageRequest& request) = 0;
    // Runs a modal dialog and returns its result code (QDialog::Accepted or Rejected).
    virtual int RunDialog(QDialog& dialog) = 0;
    // Runs the program's main window until it closes. It is the program's only
    // top-level window, so it is not marked modal to the window manager.
    virtual int RunMainWindow(QDialog& dialog) { return RunDialog(dialog); }
    // A file to open, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(QWidget* parent, const std::string& title,
                                                  const std::string& start,
                                                  const std::string& filter) = 0;
    // A program the user can run (an executable file), or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseProgram(QWidget* parent, const std::string& title) {
        return ChooseFile(parent, title, "/usr/bin", "Programs (*)");
    }
};

// The prompter in force; the desktop one unless a test installed another.
Prompter& Prompts();
// Installs a prompter (not owned); nullptr restores the desktop one.
void SetPrompter(Prompter* prompter);

// The caption a message box gets when it has none of its own.
inline constexpr const char* kApplicationName = "Vantelo";

MsgResult ShowMessage(QWidget* parent, const std::string& text, const std::string& caption = {},
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

}  // namespace platform
