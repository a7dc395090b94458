#include "editor/auto_name.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace editor {

namespace {

using Pos = std::string::size_type;
constexpr Pos kNone = std::string::npos;
constexpr std::string_view kExtension = ".jpg";
constexpr std::size_t kLimit = 64;

// Every occurrence, left to right; a replacement is never searched again, so
// a value may hold the text it replaces.
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    bool changed = false;
    for (Pos at = text.find(from); at != kNone; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        changed = true;
    }
    return changed;
}

std::string Decimal(int value, const char* pattern) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string MonthName(int month) {
    static constexpr const char* kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 0 && month < 12 ? kNames[month] : "";
}

// Hour 0 gives 0 on purpose: the remainder keeps the sign of the dividend.
int TwelveHour(int hour) { return (hour - 1) % 12 + 1; }

struct DateCode {
    std::string_view code;
    std::string (*value)(const std::tm&);
};

// Longer codes come before their prefixes so that "%MM" is not read as "%M" + "M".
constexpr DateCode kDateCodes[] = {
    {"%Y", [](const std::tm& t) { return Decimal(t.tm_year + 1900, "%04d"); }},
    {"%y", [](const std::tm& t) { return Decimal((t.tm_year + 1900) % 100, "%02d"); }},
    {"%MM", [](const std::tm& t) { return MonthName(t.tm_mon); }},
    {"%M", [](const std::tm& t) { return Decimal(t.tm_mon + 1, "%02d"); }},
    {"%m", [](const std::tm& t) { return Decimal(t.tm_mon + 1, "%d"); }},
    {"%D", [](const std::tm& t) { return Decimal(t.tm_mday, "%02d"); }},
    {"%d", [](const std::tm& t) { return Decimal(t.tm_mday, "%d"); }},
    {"%hh", [](const std::tm& t) { return Decimal(t.tm_hour, "%d"); }},
    {"%h", [](const std::tm& t) { return Decimal(TwelveHour(t.tm_hour), "%02d"); }},
    {"%t", [](const std::tm& t) { return Decimal(t.tm_min, "%02d"); }},
    {"%s", [](const std::tm& t) { return Decimal(t.tm_sec, "%02d"); }},
    {"%a", [](const std::tm& t) { return std::string(t.tm_hour < 12 ? "AM" : "PM"); }},
};

struct FieldCode {
    std::string_view code;
    std::string AutoNameState::*text;
    bool AutoNameState::*enabled;
    std::string_view placeholder;  // what the format page shows for an empty field
};

constexpr FieldCode kFieldCodes[] = {
    {"%K", &AutoNameState::keywords, &AutoNameState::keywordsOn, "Keywords"},
    {"%C", &AutoNameState::caption, &AutoNameState::captionOn, "Caption"},
};

constexpr std::string_view kSequenceCode = "%S";
constexpr std::string_view kSequencePlaceholder = "1";
constexpr std::string_view kOriginalPlaceholder = "DSCN0172";
constexpr std::string_view kNumberChars = "0123456789-_";
constexpr std::string_view kForbidden = "\\/:*?\"<>|";
constexpr std::string_view kCaret = "%X";

struct Rule {
    std::string_view from, to;
};

// Leftovers of empty values: doubled blanks and separators, empty brackets.
constexpr Rule kCollapseRules[] = {
    {"  ", " "}, {"--", "-"}, {"- -", "-"}, {"__", "_"}, {"_ _", "_"}, {"()", ""}, {"[]", ""},
};

constexpr Rule kExtensionRules[] = {
    {"-.jpg", ".jpg"}, {"_.jpg", ".jpg"}, {" .jpg", ".jpg"}, {"  ", " "},
};

bool Numbering(const AutoNameState& state) { return state.sequenceOn && state.photoLoaded; }

std::string OrPlaceholder(std::string value, bool sample, std::string_view placeholder) {
    if (value.empty() && sample) value = placeholder;
    return value;
}

std::string ChosenFormat(const AutoNameState& state, const AutoNameOptions& options) {
    return options.format.empty() && !options.sample ? state.format : options.format;
}

std::tm NamingTime(const AutoNameState& state) {
    std::time_t time = state.photoLoaded ? state.timePhoto : state.now;
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields;
}

void ReplaceDateCodes(std::string& text, const std::tm& time) {
    for (const DateCode& date : kDateCodes) ReplaceAll(text, date.code, date.value(time));
}

void ReplaceFieldCodes(std::string& text, const AutoNameState& state, bool sample) {
    for (const FieldCode& field : kFieldCodes) {
        bool on = state.*field.enabled && state.photoLoaded;
        ReplaceAll(text, field.code, OrPlaceholder(on ? state.*field.text : "", sample, field.placeholder));
    }
}

// A numbered photo always carries its number, even when the format forgot it.
void ReplaceSequenceCode(std::string& text, const AutoNameState& state, bool sample) {
    bool numbering = Numbering(state);
    if (numbering && text.find(kSequenceCode) == kNone) text += " %S";
    std::string value = OrPlaceholder(numbering ? state.sequence : "", sample, kSequencePlaceholder);
    ReplaceAll(text, kSequenceCode, value);
}

std::string WithoutExtension(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string FirstNumber(std::string_view base) {
    Pos start = base.find_first_of("0123456789");
    if (start == kNone) return "";
    Pos end = base.find_first_not_of(kNumberChars, start);
    return std::string(base.substr(start, end == kNone ? kNone : end - start));
}

// Returns the first file name used, extension included.
std::string ReplaceOriginalCodes(std::string& text, const AutoNameState& state, bool sample) {
    std::string original;
    if (state.photoLoaded) original = state.originalName.empty() ? state.loadedName : state.originalName;
    original = OrPlaceholder(original, sample, kOriginalPlaceholder);
    std::string base = WithoutExtension(original);
    ReplaceAll(text, "%O", base);
    ReplaceAll(text, "%N", FirstNumber(base));
    return original;
}

// Restarts from the first rule after any change, so that an earlier rule sees
// what a later one produced.
void ApplyRules(std::string& text, const Rule* first, const Rule* last) {
    for (const Rule* rule = first; rule != last;) rule = ReplaceAll(text, rule->from, rule->to) ? first : rule + 1;
}

bool Unprintable(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte > 127;
}

// Dots go as well: the only dot of an automatic name is the extension's.
void DropUnusable(std::string& text) {
    std::erase_if(text, [](char c) { return Unprintable(c) || c == '.' || kForbidden.find(c) != kNone; });
}

void CleanText(std::string& text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    DropUnusable(text);
    ApplyRules(text, std::begin(kCollapseRules), std::end(kCollapseRules));
    text += kExtension;
    ApplyRules(text, std::begin(kExtensionRules), std::end(kExtensionRules));
}

Pos TakeCaret(std::string& text) {
    Pos caret = text.find(kCaret);
    ReplaceAll(text, kCaret, "");
    return caret;
}

AutoName Selected(std::string name, Pos start, Pos end) {
    return {std::move(name), true, static_cast<int>(start), static_cast<int>(end)};
}

AutoName Result(std::string name, bool wantSelection, Pos start, Pos end) {
    return wantSelection ? Selected(std::move(name), start, end) : AutoName{std::move(name)};
}

// A name that is nothing but the number takes over the text around the
// previous photo's number, so a run of photos keeps one name.
std::optional<AutoName> FollowNumberedName(const std::string& name, const AutoNameState& state, bool wantSelection) {
    if (!Numbering(state) || state.prevName.empty() || name != state.sequence + std::string(kExtension))
        return std::nullopt;
    Pos at = state.prevName.find(state.prevSequence);
    if (at == kNone) return std::nullopt;
    std::string prefix = state.prevName.substr(0, at);
    std::string suffix = state.prevName.substr(at + state.prevSequence.size());
    if (!prefix.empty()) return Result(prefix + state.sequence + suffix, wantSelection, 0, at);
    if (suffix.empty() || suffix == kExtension) return std::nullopt;
    Pos end = state.sequence.size() + suffix.size();
    return Result(state.sequence + suffix, wantSelection, state.sequence.size(), end);
}

// A photo without any text of its own is proposed the name saved last.
// Returns the result when it is final; otherwise `name` may have been replaced.
std::optional<AutoName> FollowPreviousName(std::string& name, const AutoNameState& state, bool wantSelection) {
    if (state.sequenceOn || !state.photoLoaded || name != kExtension || state.prevName.empty()) return std::nullopt;
    name = state.prevName;
    if (!wantSelection) return AutoName{name};
    if (name.find('.', 1) != kNone) return Selected(name, 0, name.rfind('.'));
    return std::nullopt;
}

// The caret goes where the format marked it, but never into the extension.
AutoName PlaceCaret(std::string name, Pos caret) {
    Pos dot = name.rfind('.');
    if (dot == kNone) return Selected(std::move(name), 0, 0);
    Pos at = caret != kNone && caret < dot ? caret : dot;
    return Selected(std::move(name), at, at);
}

Pos CommonStart(std::string_view a, std::string_view b) {
    Pos n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

Pos CommonEnd(std::string_view a, std::string_view b) {
    Pos n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

// When the loaded name is the automatic name with some text inserted by the
// user, keep the loaded name and select that text, so it is easy to retype.
void KeepInsertedText(AutoName& result, const AutoNameState& state, const std::string& original) {
    if (state.loadedName == original) return;
    std::string a = WithoutExtension(result.name), b = WithoutExtension(state.loadedName);
    Pos start = CommonStart(a, b);
    std::string_view restA = std::string_view(a).substr(start), restB = std::string_view(b).substr(start);
    Pos end = CommonEnd(restA, restB);
    Pos inserted = restB.size() - end;
    if (restA.size() != end || inserted < 2) return;
    result = Selected(state.loadedName, start, start + inserted);
}

}  // namespace

AutoName MakeAutoName(const AutoNameState& state, const AutoNameOptions& options) {
    std::string name = ChosenFormat(state, options);
    ReplaceDateCodes(name, NamingTime(state));
    ReplaceFieldCodes(name, state, options.sample);
    ReplaceSequenceCode(name, state, options.sample);
    std::string original = ReplaceOriginalCodes(name, state, options.sample);
    CleanText(name);
    Pos caret = TakeCaret(name);
    CleanFileName(name, false, state.limit64);
    if (!options.noPrevRules) {
        if (auto numbered = FollowNumberedName(name, state, options.wantSelection)) return *numbered;
        if (auto previous = FollowPreviousName(name, state, options.wantSelection)) return *previous;
    }
    if (!options.wantSelection) return AutoName{name};
    AutoName result = PlaceCaret(std::move(name), caret);
    if (!options.noPrevRules) KeepInsertedText(result, state, original);
    return result;
}

namespace {

bool IsSeparator(char c) { return c == '.' || c == '-' || c == ' ' || c == '_'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first character stays, so a name never becomes just its extension.
void StripSeparatorsBeforeExtension(std::string& name) {
    Pos dot = name.rfind('.');
    if (dot == kNone) return;
    while (dot > 1 && IsSeparator(name[dot - 1])) name.erase(--dot, 1);
}

void LimitLength(std::string& name) {
    if (name.size() <= kLimit) return;
    Pos dot = name.rfind('.');
    // An extension that does not fit by itself is cut like the rest.
    if (dot == kNone || name.size() - dot > kLimit) dot = name.size();
    std::string extension = name.substr(dot);
    std::string base = name.substr(0, std::min(dot, kLimit - extension.size()));
    while (!base.empty() && IsBlank(base.back())) base.pop_back();
    name = base + extension;
}

}  // namespace

void CleanFileName(std::string& name, bool stripSeparators, bool limit64) {
    std::erase_if(name, [](char c) { return Unprintable(c) || kForbidden.find(c) != kNone; });
    if (stripSeparators) StripSeparatorsBeforeExtension(name);
    if (limit64) LimitLength(name);
}

}  // namespace editor
