// Built-ins over the console: keys, cursor, screen cells, standard input.
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/console/crt.h"
#include "engine/errors.h"
#include "engine/expressions/format.h"
#include "engine/expressions/values.h"

namespace tarn {

namespace {

int32_t TruncatedArg(Runtime& rt) { return Truncated(NumberArg(rt)); }

// INKEY$: a character key as its byte, a key without a character as ESC and
// its scan code, nothing when no key is waiting.
std::string KeyText(Crt& crt) {
    if (!crt.KeyWaiting()) return {};
    int code = crt.ReadKeyCode();
    if (code > 0) return std::string(1, char(code));
    if (code < 0) return std::string{'\x1b', char(-code)};
    return {};
}

// STDINLINE$: the line in the string place and its VAL in the number place.
void StdinLine(Runtime& rt, EvalStacks& st) {
    std::string line = rt.Console().ReadLine();
    double value = 0;
    try {
        value = Val(line, rt.Format());
    } catch (const RuntimeError&) {
        value = 0;
    }
    st.resultNumber = value;
    st.resultString = line;
    st.PushString(std::move(line));
}

} // namespace

void RunConsoleBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    Crt& crt = rt.Console();
    switch (code) {
        case kFnInkey: st.PushString(KeyText(crt)); break;
        case kFnConsoleCol:
            NumberArg(rt);  // its argument is evaluated and ignored
            st.PushNumber(crt.CursorColumn());
            break;
        case kFnConsoleRow: st.PushNumber(crt.CursorRow()); break;
        case kFnVideoPeek: st.PushNumber(crt.ReadScreenCell(TruncatedArg(rt))); break;
        case kFnPagePeek: {
            int32_t page = WholeArg(rt) % Crt::kPages;  // a negative page names none: 0
            int32_t offset = WholeArg(rt);
            st.PushNumber(page < 0 ? 0 : crt.ReadPageCell(page, offset));
            break;
        }
        case kFnScreenCell: {
            int32_t row = TruncatedArg(rt);
            int32_t column = TruncatedArg(rt);
            int32_t what = TruncatedArg(rt);
            st.PushNumber(crt.ReadScreenCellAt(row, column, what));
            break;
        }
        case kFnConsoleWidth: st.PushNumber(Crt::kColumns); break;
        case kFnConsoleHeight: st.PushNumber(Crt::kRows); break;
        case kFnStdinHandle: st.PushNumber(crt.InputHandle()); break;
        case kFnStdoutHandle: st.PushNumber(crt.OutputHandle()); break;
        case kFnStdinLine: StdinLine(rt, st); break;
        case kFnStdinRead: st.PushString(crt.ReadBytes(WholeArg(rt))); break;
        default: break;
    }
}

} // namespace tarn
