/*
 * Finds the help folder by trying three places relative to the executable's folder, in order, and
 * accepting the first that holds the start page. It then splits a topic into a page path and an
 * anchor, falling back to the start page when the topic's page is missing.
 */
#include "app/help_location.h"

#include "platform/file_status.h"

std::string FindHelpFolder(const std::string& executablePath) {
    std::size_t slash = executablePath.rfind('/');
    // An executable path without a slash is taken to lie in the current folder ".".
    std::string folder = slash == std::string::npos ? std::string(".") : executablePath.substr(0, slash);
    for (const char* candidate : {"/help/", "/../help/", "/../share/vantelo/help/"}) {
        std::string help = folder + candidate;
        if (platform::FileExists(help + kHelpStartPage)) return help;
    }
    return {};
}

HelpPage FindHelpPage(const std::string& executablePath, const std::string& topic) {
    HelpPage page;
    std::string folder = FindHelpFolder(executablePath);
    // With no help folder, every field of the result stays empty.
    if (folder.empty()) return page;
    std::string name = topic;
    std::size_t hash = name.find('#');
    if (hash != std::string::npos) {
        page.anchor = name.substr(hash + 1);
        name.resize(hash);
    }
    // A topic such as "#Intro" gives the start page at that anchor.
    if (name.empty()) name = kHelpStartPage;
    // A topic is a page name, never a way out of the help folder.
    if (name.find('/') != std::string::npos || !platform::FileExists(folder + name)) {
        page.startPage = folder + kHelpStartPage;
        return page;
    }
    page.file = folder + name;
    return page;
}
