// READDATA: the next item of the DATA block, delivered as text and, when it
// reads as a number, as a number too.
#include "engine/builtins/builtins.h"
#include "engine/codes/format.h"
#include "engine/errors.h"
#include "engine/expressions/format.h"

#include <algorithm>

namespace tarn {

void ReadDataItem(Runtime& rt, EvalStacks& st) {
    if (rt.dataPointer < rt.dataStart || rt.dataPointer >= rt.dataEnd) ThrowLimit("Out of DATA items");
    int32_t saved = rt.pos;
    rt.pos = rt.dataPointer;
    st.isString = false;
    const FormatSettings& fs = rt.Format();
    double number;
    if (rt.U8() == kDataText) {
        uint16_t n = rt.U16();
        int32_t take = std::min<int32_t>(n, std::max<int32_t>(rt.size - rt.pos, 0));
        std::string text(reinterpret_cast<const char*>(rt.code + rt.pos), size_t(take));
        rt.pos += take;
        st.resultString = text;
        st.PushString(std::move(text));
        if (StrictToNumber(st.resultString, number, fs)) {
            st.resultNumber = number;
            st.PushNumber(number);
        }
    } else {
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
