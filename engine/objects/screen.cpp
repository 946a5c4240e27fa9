// Screen statements and built-ins: messages and message boxes, the message
// loop, window messages, the screen cursor, screen size and the mouse.
#include "engine/builtins/builtins.h"
#include "engine/codes/builtins.h"
#include "engine/codes/opcodes.h"
#include "engine/expressions/values.h"
#include "engine/objects/message_boxes.h"
#include "engine/objects/object_layer.h"
#include "engine/runtime.h"
#include "engine/statements/keyword_operands.h"
#include "engine/statements/statements.h"

namespace tarn {

namespace {

// Each call consumes the next argument of the built-in, so calls must follow the order in which
// the program wrote the arguments.
int32_t TruncatedArg(Runtime& rt) { return Truncated(NumberArg(rt)); }

// Standard cursors (0 and the negative codes) have fixed handles of their own.
constexpr int32_t kStandardCursorHandle = 0x10000;
// Codes from 0 down to this one get a handle by subtraction from the base: 0 gives 0x10000, -11
// gives 0x1000B and -22 gives 0x10016.
constexpr int32_t kLowestStandardCursor = -22;

// Shared by the statement, which drops the answer, and the built-in, which pushes it. The operands
// are read into locals one by one because C++ leaves the evaluation order of call arguments open,
// and each read moves the cursor on.
int32_t MessageDialogArgs(OperandCursor& ops) {
    std::string text = ops.Text();
    int32_t type = Whole(ops.Number());
    int32_t buttons = Whole(ops.Number());
    int32_t help = Whole(ops.Number());
    return ShowMessageDialog(ops.rt, text, type, buttons, help);
}

} // namespace

// Operands are read before the window layer is looked up, so a statement consumes them even when
// no layer is loaded and the action itself is skipped.
void RunScreenStatement(OperandCursor& ops, uint8_t sub) {
    Runtime& rt = ops.rt;
    ObjectLayer& layer = Objects(rt);
    switch (sub) {
        case kSubMessage: ShowMessageText(rt, ops.Text()); break;
        case kSubMouseCursor: {
            // Only the low 16 bits count, taken as signed: 65535 becomes -1, the form in which the
            // negative cursor codes are kept.
            int32_t cursor = int16_t(Truncated(ops.Number()));
            // Kept in the layer even without a platform, so the screen cursor built-in reads back
            // what was set.
            layer.screenCursor = cursor;
            if (Platform* p = layer.LoadedGui()) p->SetScreenCursor(cursor);
            break;
        }
        case kSubProcessEvents:
            // Without a window layer there is nothing to dispatch.
            if (Platform* p = layer.LoadedGui()) {
                p->ProcessEvents();
                layer.RethrowPending();
            }
            break;
        case kSubMessageBox: {
            std::string text = ops.Text();
            std::string caption = ops.Text();
            int32_t flags = Truncated(ops.Number());
            ShowMessageBox(rt, text, caption, flags);
            break;
        }
        case kSubRemoveMessage: {
            int32_t window = Truncated(ops.Number());
            int32_t message = Truncated(ops.Number());
            if (Platform* p = layer.LoadedGui()) p->RemoveMessage(window, message);
            break;
        }
        case kSubMessageDialog: MessageDialogArgs(ops); break;
        case kSubSendMessage:
        case kSubPostMessage: {
            int32_t window = Truncated(ops.Number());
            int32_t message = Truncated(ops.Number());
            int32_t wParam = Truncated(ops.Number());
            int32_t lParam = Truncated(ops.Number());
            // Window handles exist only once the window layer made windows.
            if (Platform* p = layer.LoadedGui()) {
                // The statement form has no place for a result, so what SendMessage answers is
                // dropped.
                if (sub == kSubSendMessage) p->SendMessage(window, message, wParam, lParam);
                else p->PostMessage(window, message, wParam, lParam);
                layer.RethrowPending();
            }
            break;
        }
        case kSubSetCursorImage: {
            int32_t index = Truncated(ops.Number());
            int32_t handle = Truncated(ops.Number());
            // A second image for the same index replaces the first. Any index is accepted,
            // including those of the standard cursors.
            layer.cursorImages[index] = handle;
            break;
        }
        default: break;
    }
}

void RunScreenBuiltin(Runtime& rt, uint8_t code, EvalStacks& st) {
    ObjectLayer& layer = Objects(rt);
    switch (code) {
        // The event coordinates come from the runtime's stored values, while the plain mouse
        // position further down is asked of the platform at the time of the call.
        case kFnMouseEventX: st.PushNumber(rt.mouseEventX); break;
        case kFnMouseEventY: st.PushNumber(rt.mouseEventY); break;
        case kFnScreenWidth: st.PushNumber(layer.Gui().ScreenWidth()); break;
        case kFnScreenHeight: st.PushNumber(layer.Gui().ScreenHeight()); break;
        case kFnScreenCursor: st.PushNumber(layer.screenCursor); break;
        case kFnMouseX: st.PushNumber(layer.Gui().MouseX()); break;
        case kFnMouseY: st.PushNumber(layer.Gui().MouseY()); break;
        case kFnCursorHandle: {
            int32_t n = TruncatedArg(rt);
            // Program images are looked up first, so one stored under -11 hides the standard
            // handle of that code. An index that is neither stored nor standard, such as 5 with no
            // image set, yields 0.
            auto it = layer.cursorImages.find(n);
            if (it != layer.cursorImages.end()) st.PushNumber(it->second);
            else if (n <= 0 && n >= kLowestStandardCursor) st.PushNumber(kStandardCursorHandle - n);
            else st.PushNumber(0);
            break;
        }
        case kFnMessageBox: {
            std::string text = TextArg(rt);
            std::string caption = TextArg(rt);
            int32_t flags = TruncatedArg(rt);
            st.PushNumber(ShowMessageBox(rt, text, caption, flags));
            break;
        }
        case kFnMessageDialog: {
            // A cursor over the same runtime lets the built-in read its arguments with the
            // statement's own reader.
            OperandCursor ops(rt);
            st.PushNumber(MessageDialogArgs(ops));
            break;
        }
        default: break;
    }
}

} // namespace tarn
