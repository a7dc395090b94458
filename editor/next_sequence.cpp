#include "editor/auto_name.h"

namespace editor {

namespace {

// The digit after which a wheel turns over to its first digit again.
bool Wraps(char c) { return c == '9' || c == 'z' || c == 'Z'; }

char WrappedTo(char c) { return c == '9' ? '0' : c == 'z' ? 'a' : 'A'; }

char NextCode(char c) { return static_cast<char>(static_cast<unsigned char>(c) + 1); }

}  // namespace

std::string NextSequence(std::string_view text) {
    if (text.empty()) return "1";
    std::string next(text);
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        if (!Wraps(*it)) {
            *it = NextCode(*it);
            return next;
        }
        *it = WrappedTo(*it);
    }
    // Every wheel turned over: a new leading one of the same kind.
    return NextCode(next.front()) + next;
}

}  // namespace editor
