// READDATA: the next item of the DATA block, delivered as text and, when it
// reads as a number, as a number too.
#include "engine/builtins/builtins.h"
#include "engine/codes/format.h"
#include "engine/codes/operands.h"
#include "engine/errors.h"
#include "engine/expressions/format.h"

#include <algorithm>

namespace tarn {

// An item is read by the DATA item form (DI) of the code tables: a text
// behind its marker and length, or an expression. A text whose length runs
// past the image's end takes the bytes up to it; an expression is
// evaluated from its first byte and ends where its evaluation stops.
void ReadDataItem(Runtime& rt, EvalStacks& st) {
    if (rt.dataPointer < rt.dataStart || rt.dataPointer >= rt.dataEnd) ThrowLimit("Out of DATA items");
    int32_t saved = rt.pos;
    const int32_t at = rt.dataPointer;
    st.isString = false;
    const FormatSettings& fs = rt.Format();
    double number;
    Decoded item;
    const bool whole = DecodeDataItem(CodeSpan{rt.code, 0, size_t(rt.size)}, size_t(at), &item);
    if (rt.code[at] == kDataText) {
        int32_t from = std::min(at + 3, rt.size), to = rt.size;
        if (whole) {
            const Operand& text = item.operands.back();
            from = int32_t(text.at);
            to = int32_t(text.end);
        }
        std::string text(reinterpret_cast<const char*>(rt.code + from), size_t(to - from));
        rt.pos = to;
        st.resultString = text;
        st.PushString(std::move(text));
        if (StrictToNumber(st.resultString, number, fs)) {
            st.resultNumber = number;
            st.PushNumber(number);
        }
    } else {
        rt.pos = whole ? int32_t(item.operands.back().at) : at + 1;
        std::string text;
        if (Evaluate(rt, number, text) == Kind::String) {
            st.resultString = text;
            st.PushString(text);
            double converted;
            if (StrictToNumber(text, converted, fs)) {
                st.resultNumber = converted;
                st.PushNumber(converted);
            }
        } else {
            st.resultNumber = number;
            st.PushNumber(number);
            st.resultString = FormatGeneral15(number, fs);
            st.PushString(st.resultString);
        }
    }
    rt.dataPointer = rt.pos;
    rt.pos = saved;
}

} // namespace tarn
