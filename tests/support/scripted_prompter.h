#pragma once
// Answers the program's modal questions in GUI tests: records every message,
// answers from a queue (Ok/Yes when it runs dry), and hands modal dialogs to
// a callback instead of running them.
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace testing_support {

class ScriptedPrompter : public platform::Prompter {
public:
    ScriptedPrompter() { platform::SetPrompter(this); }
    ~ScriptedPrompter() override { platform::SetPrompter(nullptr); }

    std::vector<platform::MessageRequest> messages;
    std::deque<platform::MsgResult> answers;
    std::function<int(QDialog&)> onDialog;  // default: reject at once
    std::vector<std::string> dialogs;       // object names of the dialogs run
    std::deque<std::optional<std::string>> files;

    platform::MsgResult Message(const platform::MessageRequest& request) override {
        messages.push_back(request);
        if (!answers.empty()) {
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return request.buttons == platform::MsgButtons::Ok || request.buttons == platform::MsgButtons::OkCancel
                   ? platform::MsgResult::Ok
                   : platform::MsgResult::Yes;
    }
    int RunDialog(QDialog& dialog) override {
        dialogs.push_back(dialog.objectName().toStdString());
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }
    std::optional<std::string> ChooseFile(QWidget*, const std::string&, const std::string&,
                                          const std::string&) override {
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace testing_support
