// The events core without a window layer: handler entry with parameters,
// results flowing back, the sender, the form and mouse rules with their two
// flags, errors inside handlers, END inside a handler, and the window-message
// hook. A stand-in window layer fires the events when the program lets
// pending events run.
#include "object_images.h"

#include "engine/codes/builtins.h"
#include "engine/objects/events.h"
#include "engine/objects/object_layer.h"
#include "tools/tarnc/compiler.h"

namespace tarn::objtest {
namespace {

// A control whose Caption reads "sender <Tag>".
class Probe : public Component {
public:
    explicit Probe(uint8_t cls) : Component(cls) {}
    // Answers Caption from the Tag and leaves other properties to Component. Since
    // EventProgram::Run tags probes 0, 1, ..., the printed text tells which probe a handler
    // received as its sender.
    void Read(Runtime& rt, const PropertyInfo& p, const Operands& args, ReadResult& out) override {
        if (p.id == P::Caption) out.Text("sender " + std::to_string(Tag()));
        else Component::Read(rt, p, args, out);
    }
    // Attaches a handler by applying an event property with the handler's address, so the binding
    // goes through Component's property code instead of being written into a field.
    void Bind(Runtime& rt, Event e, int32_t address) {
        // A template row shared by the calls. It is copied before the id is changed, so one Bind
        // cannot affect the next.
        static const PropertyInfo row{0, P::OnClick, "H", "", 0, "", ""};
        PropertyInfo p = row;
        // The id is found by offset from OnClick, which holds only while the event properties
        // follow one another in the same order as the Event enumerators. Reserved lies outside
        // that rule and is mapped by hand.
        p.id = e == Event::Reserved ? P::Reserved : P(size_t(P::OnClick) + size_t(e));
        Operands ops;
        ops.handler = address;
        Apply(rt, p, ops);
    }
};

// Runs `events` whenever the program lets pending events run, and records
// whether the loops were asked to quit.
class StandIn : public Platform {
public:
    // Called on every ProcessEvents, also when a handler asks for events while it is itself
    // running, so the function must cope with being re-entered. When empty, no events are pending.
    std::function<void()> events;
    std::function<int32_t(int32_t, int32_t, int32_t, int32_t)> send;
    bool* quit = nullptr;  // outlives the layer
    // No component comes from this layer; the tests construct their Probe objects themselves.
    std::unique_ptr<Component> Create(Runtime&, uint8_t) override { return nullptr; }
    void ProcessEvents() override {
        if (events) events();
    }
    void QuitLoops() override {
        if (quit) *quit = true;
    }
    bool Unattended() const override { return true; }
    int32_t MessageBox(const std::string&, const std::string&, int32_t) override { return 1; }
    int32_t MessageDialog(const std::string&, int32_t, int32_t, int32_t) override { return 1; }
    void ShowMessage(const std::string&) override {}
    int32_t ScreenWidth() override { return 0; }
    int32_t ScreenHeight() override { return 0; }
    int32_t MouseX() override { return 0; }
    int32_t MouseY() override { return 0; }
    void SetScreenCursor(int32_t) override {}
    int32_t SendMessage(int32_t w, int32_t m, int32_t wp, int32_t lp) override { return send ? send(w, m, wp, lp) : 0; }
    void PostMessage(int32_t, int32_t, int32_t, int32_t) override {}
    void RemoveMessage(int32_t, int32_t) override {}
    std::vector<std::string> FontFamilies() override { return {}; }
};

// A program with handler procedures and a main stream; the stand-in layer
// and probes are set up before it runs.
struct EventProgram {
    // Must outlive the run: the setup functions ask it for handler addresses, and they are called
    // after RunWriter has finished the image.
    iw::ImageWriter w;
    StandIn* layer = nullptr;  // valid while the program runs
    bool quitAsked = false;
    // Plain pointers to probes that the object layer owns, so they must not be used once the run
    // is over. The index equals the probe's Tag.
    std::vector<Probe*> probes;  // label probes 0, 1, ...
    std::function<void(Runtime&)> setup;

    // Builds the image, then prepares the runtime in a fixed order: layer, probes, then the test's
    // own setup. Handlers, bodies and the main stream must be written to `w` before this call,
    // because RunWriter finishes the image first.
    RunResult Run(int labels = 1) {
        return RunWriter(w, [&](Runtime& rt) {
            auto standIn = std::make_unique<StandIn>();
            // The pointer is taken before ownership moves to the object layer below; afterwards
            // `standIn` is empty.
            layer = standIn.get();
            layer->quit = &quitAsked;
            ObjectLayer& objects = Objects(rt);
            objects.InstallPlatform(std::move(standIn));
            for (int i = 0; i < labels; ++i) {
                // Adopt takes ownership and hands back a base pointer. The cast is valid because
                // the object was made as a Probe in this same expression.
                auto* probe = static_cast<Probe*>(objects.Adopt(std::make_unique<Probe>(kClsLabel)));
                probe->SetTag(i);
                objects.Of(kClsLabel).list.push_back(probe);
                probes.push_back(probe);
            }
            // Comes last so that it can use both `layer` and `probes`, which are unset until here.
            if (setup) setup(rt);
        });
    }
};

// PRINT of a numeric parameter (kind Double) of the running handler.
void PrintParam(CodeStream& c, uint8_t slot) {
    // The parameter is read as a token, its kind, then its slot. The kind is fixed to Double, so a
    // string or object parameter needs its own sequence.
    Print(c, [&](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(kDouble);
        e.U8(slot);
    });
}

// PRINT of the sender's Caption (an object parameter of the label class).
void PrintSender(CodeStream& c, uint8_t slot) {
    // An object parameter carries one byte more than a number: the code of the property to read
    // from the object in that slot. Code 0 of the label class reaches Probe::Read as Caption.
    Print(c, [&](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(kClsLabel);
        e.U8(slot);
        e.U8(0);
    });
}

void ProcessEvents(CodeStream& c) { c.Sub(kSubProcessEvents); }

TEST(ObjectEvents, MouseHandlersGetTheirParametersAndTheSenderLast) {
    EventProgram prog;
    iw::ProcId down = prog.w.DeclareProc();
    CodeStream& body = prog.w.BeginProc(down);
    // Slots 0 to 3 hold button, x, y and the shift state; the sender follows in slot 4.
    for (uint8_t slot = 0; slot < 4; ++slot) PrintParam(body, slot);
    PrintSender(body, 4);
    body.Op(kOpEndProc);
    CodeStream& m = prog.w.Main();
    ProcessEvents(m);
    PrintText(m, "back");
    prog.setup = [&](Runtime& rt) {
        // Only probe 1 gets a handler, so "sender 1" also shows that the sender is the probe that
        // was fired and not simply the first label.
        prog.probes[1]->Bind(rt, Event::MouseDown, prog.w.AddressOf(down));
        prog.layer->events = [&] {
            FireMouseDown(rt, *prog.probes[1], 1, 12, 34, kShiftDown | kCtrlDown);
            FireMouseDown(rt, *prog.probes[0], 0, 1, 1, 0);  // no handler bound: nothing runs
        };
    };
    RunResult r = prog.Run(2);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Button 1 at 12, 34, with the Shift and Ctrl flags combined into 257. The second event adds
    // no lines, and "back" shows that the main stream resumes after the handler.
    EXPECT_EQ(r.out, "1\n12\n34\n257\nsender 1\nback\n");
}

TEST(ObjectEvents, WhileAMouseMoveHandlerRunsMovesAndDownsAreDroppedButUpsAreNot) {
    EventProgram prog;
    iw::ProcId move = prog.w.DeclareProc(), up = prog.w.DeclareProc(), downProc = prog.w.DeclareProc();
    CodeStream& mv = prog.w.BeginProc(move);
    PrintText(mv, "move");
    ProcessEvents(mv);  // the nested events arrive here
    mv.Op(kOpEndProc);
    CodeStream& u = prog.w.BeginProc(up);
    PrintText(u, "up");
    u.Op(kOpEndProc);
    CodeStream& d = prog.w.BeginProc(downProc);
    PrintText(d, "down");
    d.Op(kOpEndProc);
    CodeStream& m = prog.w.Main();
    ProcessEvents(m);
    PrintText(m, "done");
    // Read after all handlers have returned. The last event was the button release at 9, 10, so
    // this prints 9.
    Print(m, [](CodeStream& e) { e.Builtin(kFnMouseEventX); });
    prog.setup = [&](Runtime& rt) {
        Probe& p = *prog.probes[0];
        p.Bind(rt, Event::MouseMove, prog.w.AddressOf(move));
        p.Bind(rt, Event::MouseUp, prog.w.AddressOf(up));
        p.Bind(rt, Event::MouseDown, prog.w.AddressOf(downProc));
        int round = 0;
        // `round` is captured by value because setup has returned by the time events run. The copy
        // lives in the stored function, so the nested call sees the count left by the outer one.
        prog.layer->events = [&rt, &p, round]() mutable {
            // The main stream's call compares 0 and leaves 1, then fires the move. The handler's
            // own ProcessEvents re-enters here, compares 1 and leaves 2, which selects the other
            // branch. The increment has to happen before firing, or the nested call would fire the
            // first move again.
            if (round++ == 0) {
                FireMouseMove(rt, p, 5, 6, 0);
            } else if (round == 2) {
                FireMouseMove(rt, p, 7, 8, 0);  // dropped, but its position is kept
                FireMouseDown(rt, p, 0, 7, 8, 0);
                FireMouseUp(rt, p, 0, 9, 10, 0);
            }
        };
    };
    RunResult r = prog.Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "move\nup\ndone\n9\n");
}

TEST(ObjectEvents, CloseAndResizeFollowTheSuppressionRules) {
    EventProgram prog;
    iw::ProcId keepOpen = prog.w.DeclareProc(), resize = prog.w.DeclareProc();
    CodeStream& k = prog.w.BeginProc(keepOpen);  // action := 0
    // Writes to the handler's own parameter: kind, slot 0, then the value. FireFormClose returns
    // what is left in that slot, which is how a handler changes the action.
    k.Op(kOpAssignParam);
    k.U8(kDouble);
    k.U8(0);
    Num(k, 0);
    k.Op(kOpEndProc);
    CodeStream& rs = prog.w.BeginProc(resize);
    PrintText(rs, "resized");
    rs.Op(kOpEndProc);
    PrintText(prog.w.Main(), "main");
    std::vector<int32_t> actions;
    std::vector<bool> flags;
    prog.setup = [&](Runtime& rt) {
        // Lives on the stack and is never adopted. That is enough here because the events are
        // fired directly from setup, while the form is still in scope.
        Probe form(kClsForm);
        // No close handler: the proposed action stands and the flag is set.
        actions.push_back(FireFormClose(rt, form, kCloseHide));
        flags.push_back(rt.eventSuppression);
        // The next resize clears the flag without running the handler.
        form.Bind(rt, Event::Resize, prog.w.AddressOf(resize));
        // The handler is bound by now, but the flag left by the close uses up this resize: nothing
        // is printed and the flag goes back to false.
        FireFormResize(rt, form);
        flags.push_back(rt.eventSuppression);
        FireFormResize(rt, form);  // runs
        // A handler that sets the action to 0 keeps the form open.
        form.Bind(rt, Event::Close, prog.w.AddressOf(keepOpen));
        actions.push_back(FireFormClose(rt, form, kCloseFree));
        flags.push_back(rt.eventSuppression);
    };
    RunResult r = prog.Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A single "resized" for two resize events, and it precedes "main" because setup fires them
    // before the program starts.
    EXPECT_EQ(r.out, "resized\nmain\n");
    EXPECT_EQ(actions, (std::vector<int32_t>{kCloseHide, kCloseNone}));
    // True after the close that went ahead, false after the swallowed resize, and false again
    // after the refused close, since a form that stays open sets no flag.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
}

TEST(ObjectEvents, ACloseHandlerThatLeavesFreeSetsTheSuppressionFlag) {
    EventProgram prog;
    iw::ProcId nothing = prog.w.DeclareProc();
    // An empty handler never touches its action parameter, so the proposed kCloseFree comes back
    // unchanged.
    prog.w.BeginProc(nothing).Op(kOpEndProc);
    PrintText(prog.w.Main(), "main");
    int32_t action = -1;
    bool flag = false;
    prog.setup = [&](Runtime& rt) {
        Probe form(kClsForm);
        form.Bind(rt, Event::Close, prog.w.AddressOf(nothing));
        action = FireFormClose(rt, form, kCloseFree);
        flag = rt.eventSuppression;
    };
    RunResult r = prog.Run();
    EXPECT_EQ(action, kCloseFree);
    EXPECT_TRUE(flag);
}

TEST(ObjectEvents, AnErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    EventProgram prog;
    iw::ProcId failing = prog.w.DeclareProc();
    CodeStream& f = prog.w.BeginProc(failing);
    PrintText(f, "before");
    // Tokens are in postfix order: both operands first, then the operator.
    Print(f, [](CodeStream& e) {  // 1 MOD 0
        e.LitNumber(1);
        e.LitNumber(0);
        e.U8(kTokMod);
    });
    PrintText(f, "not reached");
    f.Op(kOpEndProc);
    CodeStream& m = prog.w.Main();
    ProcessEvents(m);
    PrintText(m, "after");
    prog.setup = [&](Runtime& rt) {
        prog.probes[0]->Bind(rt, Event::Click, prog.w.AddressOf(failing));
        prog.layer->events = [&] { FireEvent(rt, *prog.probes[0], Event::Click); };
    };
    RunResult r = prog.Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The error abandons the rest of the handler, but the main stream continues behind its
    // ProcessEvents and the exit code stays 0.
    EXPECT_EQ(r.out, "before\nafter\n");
    EXPECT_NE(r.err.find("Division by zero"), std::string::npos) << r.err;
    // One newline means the error is reported once, on a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A compiled program with a line table: the dropped error names the place
// where it happened (a SUB the handler called) and the handler itself.
TEST(ObjectEvents, ADroppedErrorNamesItsSourceLineAndTheHandler) {
    const char* source =
        "SUB OnClick()\n"
        "  PRINT \"click\"\n"
        "  Divide 0\n"
        "  PRINT \"not reached\"\n"
        "END SUB\n"
        "SUB Divide(k AS LONG)\n"
        "  PRINT 10 \\ k\n"
        "END SUB\n"
        "PROCESSEVENTS\n"
        "PRINT \"after\"\n";
    // The output is the same with and without the line table; only the wording of the report
    // differs.
    for (bool lines : {true, false}) {
        tarnc::CompileOptions options;
        options.lineTable = lines;
        tarnc::CompileResult compiled = tarnc::Compile(source, "ev.bas", options);
        ASSERT_TRUE(compiled.ok()) << compiled.errors;
        StandIn* layer = nullptr;
        Probe* probe = nullptr;
        RunResult r = RunImage(compiled.image, {}, [&](Runtime& rt) {
            auto standIn = std::make_unique<StandIn>();
            layer = standIn.get();
            ObjectLayer& objects = Objects(rt);
            objects.InstallPlatform(std::move(standIn));
            probe = static_cast<Probe*>(objects.Adopt(std::make_unique<Probe>(kClsLabel)));
            objects.Of(kClsLabel).list.push_back(probe);
            probe->Bind(rt, Event::Click, 1);  // OnClick: the first procedure block
            // `probe` is captured by reference; it belongs to the loop body and so outlives
            // RunImage, which is when this is called.
            layer->events = [&rt, &probe] { FireEvent(rt, *probe, Event::Click); };
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "click\nafter\n");
        if (lines) {
            // rfind with position 0 can match only at the start, so the result 0 means the report
            // begins with this text.
            EXPECT_EQ(r.err.rfind("ev.bas:7:3: run-time error in Divide: Division by zero (image offset ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find("; in the event handler OnClick, the event is dropped)\n"), std::string::npos) << r.err;
        } else {
            // Without a line table there is no file, line or procedure name to give, so the report
            // falls back to the image offset.
            EXPECT_NE(r.err.find("run-time error at image offset "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Division by zero (in an event handler; the event is dropped)"), std::string::npos) << r.err;
        }
    }
}

TEST(ObjectEvents, EndInsideAHandlerEndsTheProgramOnceBackInTheEngine) {
    EventProgram prog;
    iw::ProcId ending = prog.w.DeclareProc();
    CodeStream& e = prog.w.BeginProc(ending);
    e.Sub(kSubEnd);
    e.Op(kOpEndProc);
    CodeStream& m = prog.w.Main();
    ProcessEvents(m);
    PrintText(m, "not reached");
    // Starts as true so that the false expected below must come from HandlerCall::Run.
    bool secondRan = true;
    prog.setup = [&](Runtime& rt) {
        prog.probes[0]->Bind(rt, Event::Click, prog.w.AddressOf(ending));
        prog.layer->events = [&] {
            // Returns normally even though the handler executed END; the program stops only after
            // control is back in the engine.
            FireEvent(rt, *prog.probes[0], Event::Click);
            // Nothing more runs once the program is ending.
            HandlerCall call(rt);
            // Calls the handler directly, because Run reports whether it was executed.
            secondRan = call.Run(prog.w.AddressOf(ending));
        };
    };
    RunResult r = prog.Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(prog.quitAsked);
    EXPECT_FALSE(secondRan);
}

TEST(ObjectEvents, AnErrorInTheWindowMessageHandlerEndsTheRun) {
    EventProgram prog;
    iw::ProcId hook = prog.w.DeclareProc();
    CodeStream& h = prog.w.BeginProc(hook);
    // Slot 1 of the message handler is the message number, so 16 is printed before the error
    // strikes.
    PrintParam(h, 1);
    Print(h, [](CodeStream& e) {
        e.LitNumber(1);
        e.LitNumber(0);
        e.U8(kTokMod);
    });
    h.Op(kOpEndProc);
    CodeStream& m = prog.w.Main();
    m.Sub(kSubSendMessage);
    // Window, message and the two message parameters, in the order SendMessage receives them.
    for (double v : {100.0, 16.0, 0.0, 0.0}) Num(m, v);
    PrintText(m, "not reached");
    int32_t passedOn = 0;
    prog.setup = [&](Runtime& rt) {
        auto* form = static_cast<Probe*>(Objects(rt).Adopt(std::make_unique<Probe>(kClsForm)));
        Objects(rt).Of(kClsForm).list.push_back(form);
        // Selects the form added just above as the one whose Message handler sees window messages.
        Objects(rt).hookedForm = 0;
        form->Bind(rt, Event::Message, prog.w.AddressOf(hook));
        // Sends the program's message back into the hook, so the handler runs nested inside the
        // SENDMESSAGE statement. The last argument stands for the normal handling of the message.
        prog.layer->send = [&rt, &passedOn](int32_t w, int32_t msg, int32_t wp, int32_t lp) {
            return DispatchWindowMessage(rt, w, msg, wp, lp, [&] { return ++passedOn; });
        };
    };
    RunResult r = prog.Run();
    // Unlike an error in a Click handler, which drops the event and leaves exit code 0, this one
    // stops the program before "not reached".
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "16\n");
    EXPECT_NE(r.err.find("Division by zero"), std::string::npos) << r.err;
}

TEST(ObjectEvents, TheSuppressionFlagSilencesTheWindowMessageHook) {
    EventProgram prog;
    iw::ProcId hook = prog.w.DeclareProc();
    CodeStream& h = prog.w.BeginProc(hook);
    PrintParam(h, 1);
    h.Op(kOpEndProc);
    PrintText(prog.w.Main(), "main");
    std::vector<int32_t> answers;
    prog.setup = [&](Runtime& rt) {
        auto* form = static_cast<Probe*>(Objects(rt).Adopt(std::make_unique<Probe>(kClsForm)));
        Objects(rt).Of(kClsForm).list.push_back(form);
        Objects(rt).hookedForm = 0;
        form->Bind(rt, Event::Message, prog.w.AddressOf(hook));
        // With the flag clear the hook prints 15, and the answer 7 comes from the normal handling.
        answers.push_back(DispatchWindowMessage(rt, 1, 15, 0, 0, [] { return 7; }));
        rt.eventSuppression = true;
        // With the flag set the hook prints nothing and the answer is 0 instead of 7, so the
        // normal handling does not supply it either.
        answers.push_back(DispatchWindowMessage(rt, 1, 16, 0, 0, [] { return 7; }));
        // Cleared again so that the main stream starts without suppression.
        rt.eventSuppression = false;
    };
    RunResult r = prog.Run();
    EXPECT_EQ(r.out, "15\nmain\n");
    EXPECT_EQ(answers, (std::vector<int32_t>{7, 0}));
}

TEST(ObjectEvents, TheHintHandlerGetsTheLongPartOfTheHint) {
    EventProgram prog;
    iw::ProcId hint = prog.w.DeclareProc();
    CodeStream& h = prog.w.BeginProc(hint);
    // Written out by hand because PrintParam reads numbers only; the hint text is a string in slot
    // 0.
    Print(h, [](CodeStream& e) {
        e.U8(kTokParam);
        e.U8(kString);
        e.U8(0);
    });
    h.Op(kOpEndProc);
    PrintText(prog.w.Main(), "main");
    prog.setup = [&](Runtime& rt) {
        // The hint handler belongs to the object layer as a whole, so no probe is bound for it.
        Objects(rt).hintHandler = prog.w.AddressOf(hint);
        FireHint(rt, "Open|Opens a file");
        FireHint(rt, "no separator");
    };
    RunResult r = prog.Run();
    // The part behind the bar is passed on; a hint without a bar arrives whole.
    EXPECT_EQ(r.out, "Opens a file\nno separator\nmain\n");
}

} // namespace
} // namespace tarn::objtest
