// The user's guide as shipped: every page reachable from the start page, every
// link and picture present, and every topic the program opens there.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The help folder is found from the test data folder: two levels up, then res/help.
const std::filesystem::path kHelp = std::filesystem::path(VANTELO_TEST_DATA) / ".." / ".." / "res" / "help";

// A page that cannot be opened reads as an empty string and so yields no references.
std::string Page(const std::string& name) {
    std::ifstream in(kHelp / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// (attribute, value) of every href, src and name in a page.
std::vector<std::pair<std::string, std::string>> References(const std::string& page) {
    // Matches only lowercase attribute names with double-quoted values. Group 1 is the attribute
    // and group 2 is the value. Being static, it is compiled once.
    static const std::regex attribute(R"re((href|src|name)="([^"]*)")re");
    std::vector<std::pair<std::string, std::string>> found;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute); it != std::sregex_iterator(); ++it)
        found.emplace_back((*it)[1], (*it)[2]);
    return found;
}

// Anchors are the name attributes of the page.
bool HasAnchor(const std::string& page, const std::string& anchor) {
    for (const auto& [attribute, value] : References(Page(page)))
        if (attribute == "name" && value == anchor) return true;
    return false;
}

}  // namespace

// A breadth-first walk from index.htm. Every href and src found must name an existing file, and
// every #anchor must exist in its file.
TEST(HelpPages, EveryPageIsReachableAndEveryLinkAndPictureIsThere) {
    std::set<std::string> reached{"index.htm"};
    std::deque<std::string> queue{"index.htm"};
    while (!queue.empty()) {
        std::string page = queue.front();
        queue.pop_front();
        for (const auto& [attribute, value] : References(Page(page))) {
            // A name is a link target, not a reference, so there is nothing to check or follow.
            if (attribute == "name") continue;
            std::string file = value.substr(0, value.find('#'));
            std::string anchor = value.find('#') == std::string::npos ? "" : value.substr(value.find('#') + 1);
            // "Folder.htm#SearchForFiles" splits into that file and that anchor. "#top" leaves the
            // file empty, which means the page itself.
            if (file.empty()) file = page;
            ASSERT_TRUE(std::filesystem::exists(kHelp / file)) << page << " names " << value;
            if (!anchor.empty()) {
                EXPECT_TRUE(HasAnchor(file, anchor)) << page << " names " << value;
            }
            // Only href pages are queued, because pictures named by src are checked but hold no
            // links. A page that insert reports as already present is not queued again.
            if (attribute == "href" && reached.insert(file).second) queue.push_back(file);
        }
    }
    // Only the top level of the folder is scanned, and every .htm there must have been reached.
    for (const auto& entry : std::filesystem::directory_iterator(kHelp)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".htm") {
            EXPECT_TRUE(reached.count(name)) << name << " is not reachable";
        }
    }
}

TEST(HelpPages, TheProgramsTopicsExist) {
    const struct { const char* page; const char* anchor; } topics[] = {
        {"Options.htm", ""}, {"BackupRestore.htm", ""}, {"Folder.htm", "SearchForFiles"}, {"AboutEXIF.htm", ""},
    };
    for (const auto& t : topics) {
        EXPECT_TRUE(std::filesystem::exists(kHelp / t.page)) << t.page;
        // An empty anchor means only the page itself has to exist.
        if (*t.anchor) {
            EXPECT_TRUE(HasAnchor(t.page, t.anchor)) << t.page << "#" << t.anchor;
        }
    }
}
