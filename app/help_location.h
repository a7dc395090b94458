#pragma once
// Where the help pages are. They ship as HTML in a "help" folder beside the
// executable, in the folder above it, or (installed) in share/vantelo/help.
#include <string>

struct HelpPage {
    std::string file;    // full path of the page; empty when the pages were not found
    std::string anchor;  // part after '#', without it
    // When the pages were found but not this topic's: the start page, from
    // which the user can go on.
    std::string startPage;
};

inline constexpr const char* kHelpStartPage = "index.htm";
// How the pages are named in the failure message.
inline constexpr const char* kHelpFileText = "help/index.htm";

// The page for a topic ("Folder.htm#SearchForFiles"; empty for the start page).
HelpPage FindHelpPage(const std::string& executablePath, const std::string& topic);

// The folders searched, in order, for an executable at executablePath.
std::string FindHelpFolder(const std::string& executablePath);
