// vantelo-cli: the program's own operations on photos for scripts and for
// people at a terminal, with no display. This file is the command line: each
// command's arguments and help, and the exit status of a usage error.
#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "platform/diagnostics.h"
#include "platform/text_encoding.h"

namespace {

using namespace cli;

// This holds every command's options in one object for the whole run. The parser writes into it
// and the Command closures read it by reference, so it must outlive the chosen command's run.
struct Arguments {
    std::string optionsPath;
    bool verbose = false;
    InfoOptions info;
    SetOptions set;
    RenameOptions rename;
    RotateOptions rotate;
    // The rotate command's DIRECTION text is kept here until its run turns it into rotate.angle.
    std::string direction;
    BackupOptions backup;
    SearchOptions search;
};

// Pairs a subcommand with its run; main runs the one whose app reports parsed.
struct Command {
    CLI::App* app;
    std::function<int(Console&)> run;
};

// Texts go into the photo byte for byte: what is no UTF-8 would be read back
// as other characters.
const CLI::Validator kUtf8([](std::string& text) { return platform::IsValidUtf8(text) ? "" : "the text is not UTF-8"; },
                           "");
// This rejects an empty --start. AddOptionalText stores any given text, so "" would otherwise
// count as a start.
const CLI::Validator kNotEmpty([](std::string& text) { return text.empty() ? "may not be empty" : ""; }, "");

// The help's closing paragraph, broken into lines that fit a terminal.
std::string Wrapped(const std::string& text, std::size_t width = 90) {
    // This is a greedy wrap over single spaces. A word starts a new line when adding it would pass
    // the width, and a word longer than the width stays whole on a line of its own.
    std::string out, line;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        // For example, with width 90, a line of 85 characters and a 6-character word give 85 + 1 +
        // 6 = 92 > 90, so the line is flushed.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // This steps past the space; after the last word it passes the text's size and ends the
        // loop.
        start = end + 1;
    }
    // The last line gets no line feed.
    return out + line;
}

CLI::App* AddCommand(CLI::App& program, const std::string& name, const std::string& description,
                     const std::string& details) {
    CLI::App* command = program.add_subcommand(name, description);
    // The details are printed as the closing paragraph of this command's help.
    command->footer(Wrapped(details));
    // The program's own options may follow the command's name.
    command->fallthrough();
    return command;
}

// An option whose absence the command must tell from an empty text.
CLI::Option* AddOptionalText(CLI::App* command, const std::string& name, std::optional<std::string>& text,
                             const std::string& help) {
    // The function runs only when the option is given. An absent option therefore leaves the
    // optional empty, while "" sets it to an empty text. The lambda refers to the caller's
    // optional, which must outlive parsing.
    return command->add_option_function<std::string>(
        name, [&text](const std::string& given) { text = given; }, help);
}

Command AddInfo(CLI::App& program, Arguments& args) {
    CLI::App* info = AddCommand(program, "info", "Print what photos hold: their own fields and their camera data",
                                "The fields are the keywords, caption, grade, needs-work mark, first file name and "
                                "date taken; the camera data are the rows of the EXIF information list.");
    // At least one photo must be named.
    info->add_option("PHOTO", args.info.photos, "JPEG photo files")->required();
    info->add_flag("--json", args.info.json, "One JSON array, an object per photo, texts in UTF-8");
    // The run reads args only when called, after parsing has filled it.
    return {info, [&args](Console& console) { return RunInfo(args.info, console); }};
}

Command AddSet(CLI::App& program, Arguments& args) {
    CLI::App* set = AddCommand(program, "set", "Write keywords, caption, grade or the needs-work mark into photos",
                               "Photos are saved as the window saves them: the first file name stored on the first "
                               "save, the modification time and read-only state kept, the folder's EXIF backup "
                               "updated. A field not named keeps what the photo holds; a photo whose fields stay as "
                               "they are is not written.");
    SetOptions& options = args.set;
    set->add_option("PHOTO", options.photos, "JPEG photo files")->required();
    AddOptionalText(set, "--keywords", options.keywords, "The keywords (\"\" clears them)")->check(kUtf8);
    AddOptionalText(set, "--caption", options.caption, "The caption; its line breaks are kept")->check(kUtf8);
    AddOptionalText(set, "--grade", options.grade, "The grade, any short text")->check(kUtf8);
    // IsMember lets only "yes" or "no" through, and any other text is a usage error. The mark is
    // stored as a bool.
    set->add_option_function<std::string>(
           "--needs-work", [&options](const std::string& mark) { options.needsWork = mark == "yes"; },
           "The needs-work mark")
        ->check(CLI::IsMember({"yes", "no"}));
    set->add_flag("--force", options.force, "Change read-only photos too (they stay read-only)");
    // This runs once the set command's options are parsed. A call naming no field to write fails
    // as a usage error before any photo is touched.
    set->callback([&options] {
        if (!options.keywords && !options.caption && !options.grade && !options.needsWork)
            throw CLI::ValidationError("give at least one of --keywords, --caption, --grade, --needs-work");
    });
    // The settings are loaded only at run time, so a --options given anywhere on the line is
    // already in args.optionsPath.
    return {set, [&args](Console& console) { return RunSet(args.set, LoadCliSettings(args.optionsPath), console); }};
}

Command AddRename(CLI::App& program, Arguments& args) {
    CLI::App* rename = AddCommand(program, "rename", "Give photos the automatic names of a %-code format",
                                  "Photos are named in the order given, numbered from N when --start is given. A name "
                                  "another file has is never taken; the folder's EXIF backup follows the photo. "
                                  "Codes: %Y %y %MM %M %m %D %d %hh %h %t %s %a (date taken), %K keywords, %C "
                                  "caption, %S number, %O first file name, %N the number in it.");
    RenameOptions& options = args.rename;
    rename->add_option("PHOTO", options.photos, "JPEG photo files")->required();
    rename->add_option("--format", options.format, "The %-code format (default: the options file's)")->check(kUtf8);
    // The help shows N as the value's placeholder.
    AddOptionalText(rename, "--start", options.start, "Number the photos from N on (%S, else appended)")
        ->option_text("N")
        ->check(kNotEmpty);
    rename->add_flag("--dry-run", options.dryRun, "Print the new names and change nothing");
    rename->add_flag("--force", options.force, "Rename read-only photos too (they stay read-only)");
    return {rename,
            [&args](Console& console) { return RunRename(args.rename, LoadCliSettings(args.optionsPath), console); }};
}

Command AddRotate(CLI::App& program, Arguments& args) {
    CLI::App* rotate = AddCommand(program, "rotate", "Turn a photo by a quarter or half turn without loss",
                                  "The photo is turned as the window's save turns it: its EXIF data, modification "
                                  "time and read-only state stay, its orientation tag is set upright.");
    RotateOptions& options = args.rotate;
    rotate->add_option("PHOTO", options.photo, "A JPEG photo file")->required();
    rotate->add_option("DIRECTION", args.direction, "left, right or 180")
        ->required()
        ->check(CLI::IsMember({"left", "right", "180"}));
    rotate->add_flag("--force", options.force, "Turn a read-only photo too (it stays read-only)");
    return {rotate, [&args](Console& console) {
                // The angle is clockwise: right is 90, left is 270, and the only other value
                // IsMember allows is 180.
                args.rotate.angle = args.direction == "right" ? 90 : args.direction == "left" ? 270 : 180;
                return RunRotate(args.rotate, LoadCliSettings(args.optionsPath), console);
            }};
}

Command AddBackup(CLI::App& program, Arguments& args) {
    CLI::App* backup = AddCommand(program, "backup", "Back up the photos' EXIF data and restore stripped photos",
                                  "Every photo's EXIF data goes into its folder's hidden backup; photos another "
                                  "program stripped get theirs back without asking. A report of what was found ends "
                                  "the run.");
    backup->add_option("FOLDER", args.backup.folder, "The folder to process")->required();
    backup->add_flag("-r,--recursive", args.backup.recursive, "Also process its sub-folders");
    // Like info, backup runs without the options file's settings.
    return {backup, [&args](Console& console) { return RunBackup(args.backup, console); }};
}

Command AddSearch(CLI::App& program, Arguments& args) {
    CLI::App* search = AddCommand(program, "search", "Print the photos that match every criterion given",
                                  "Paths come one a line, in the order the window lists photos. A text matches any "
                                  "part of its field, letter case aside; \"\" (two double quotes) asks for an empty "
                                  "field.");
    folder::SearchCriteria& criteria = args.search.criteria;
    search->add_option("FOLDER", args.search.folder, "The folder to search")->required();
    search->add_flag("-r,--recursive", args.search.recursive, "Also search its sub-folders");
    search->add_option("--name", criteria.fileName, "Part of the file name")->check(kUtf8);
    search->add_option("--keywords", criteria.keywords, "Part of the keywords")->check(kUtf8);
    search->add_option("--caption", criteria.caption, "Part of the caption")->check(kUtf8);
    search->add_option("--grade", criteria.grade, "Part of the grade")->check(kUtf8);
    search->add_flag("--needs-work", criteria.needsWork, "Only photos marked as needing work");
    search->add_flag("-0,--null", args.search.nulSeparated, "End each path with a NUL byte, not a line feed");
    return {search,
            [&args](Console& console) { return RunSearch(args.search, LoadCliSettings(args.optionsPath), console); }};
}

// One line, as every other error: what was wrong and where the help is.
int UsageError(const CLI::App& program, const CLI::ParseError& error) {
    // Each parsed subcommand adds its name to both the error's prefix and the help hint. For
    // example, an error in set gives "set: ..." and "(see: vantelo-cli set --help)".
    std::string command = "vantelo-cli", where;
    for (const CLI::App* sub : program.get_subcommands()) {
        command += " " + sub->get_name();
        where += sub->get_name() + ": ";
    }
    PrintErrorLine(where + error.what() + " (see: " + command + " --help)");
    // A usage error exits with 2, unlike the 1 of a failed photo or folder.
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App program{"Caption JPEG photos from the command line: their fields, names, turns, backups and search.",
                     "vantelo-cli"};
    // Exactly one command must be named; naming none or two is a usage error.
    program.require_subcommand(1);
    program.set_version_flag("--version", VANTELO_VERSION);
    Arguments args;
    program.add_option("--options", args.optionsPath, "Read the settings from this options file")->option_text("FILE");
    program.add_flag("--verbose", args.verbose, "Also print the file operations' diagnostic lines");
    // Every command is registered before parsing. Their closures capture args, which lives until
    // main returns.
    std::vector<Command> commands = {AddInfo(program, args),   AddSet(program, args),    AddRename(program, args),
                                     AddRotate(program, args), AddBackup(program, args), AddSearch(program, args)};
    try {
        program.parse(argc, argv);
    } catch (const CLI::Success& done) {
        // program.exit prints the help or version text and returns a success status.
        return program.exit(done);  // --help, --version
    } catch (const CLI::ParseError& error) {
        // This also catches the set command's own ValidationError, so it gets the same one-line
        // form.
        return UsageError(program, error);
    }
    // Diagnostic lines are for developers; the commands report each failure themselves.
    if (!args.verbose) platform::SetDiagnosticSink([](std::string_view) {});
    Console console;
    // Only the command the parse chose reports parsed, so at most one run happens.
    for (const Command& command : commands)
        if (command.app->parsed()) return command.run(console);
    // This is reached only if no command reports parsed, which counts as a usage error.
    return kExitUsage;
}
