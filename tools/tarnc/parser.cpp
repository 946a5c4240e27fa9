/*
 * Builds the syntax tree from the token list by recursive descent, looking only a few tokens ahead
 * in most places. ParseBlock reads statements up to a closing word and leaves that word for its
 * caller; ParseStatement picks a branch by the first word, and the expression methods call each
 * other from the loosest operator down to single operands. The methods share the read position, a
 * flag that holds back further errors in a broken statement, and the list of loop counters that a
 * NEXT still has to close. After an error the parser goes on at the next statement, so the tree it
 * returns may have gaps and is fit for code generation only when the diagnostics hold no errors.
 * Depth counters bound the recursion here and the height of the tree.
 */
#include "tools/tarnc/parser.h"

#include "engine/codes/layout.h"
#include "engine/codes/opcodes.h"
#include "engine/codes/operands.h"
#include "engine/codes/tokens.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace tarnc {

using namespace tarn;

namespace {

// Sub-opcodes whose statements the parser handles itself (or that only the
// compiler emits).
bool IsSpecialSubOpcode(uint8_t sub) {
    // A code listed here stays out of both the reserved words taken from the table and
    // FindSimpleKeywordStatement. A code that is not listed and has a simple layout gets both
    // without further work in the parser.
    switch (sub) {
    case kSubDim: case kSubPrint: case kSubCall: case kSubJumpIfFalse: case kSubJump:
    case kSubExitProc: case kSubFor: case kSubNext: case kSubColor: case kSubLocate:
    case kSubEnd: case kSubCallVarArgs: case kSubExitFor: case kSubGosub: case kSubReturn:
    case kSubCallDll: case kSubCallDllFunction: case kSubSelect: case kSubCase:
    case kSubEndSelect: case kSubRandomize: case kSubCallAddress: case kSubCallAddressVarArgs:
    case kSubRedim: case kSubRestore: case kSubSort: case kSubFillArray: case kSubRawKeys:
    case kSubPlayResource:
        return true;
    default:
        return false;
    }
}

// A layout of expressions (and separators) only: the statement is written
// as the keyword and its arguments.
bool SimpleLayout(std::string_view layout) {
    // An empty layout passes as well: that is a statement written as the bare keyword.
    for (std::string_view word : LayoutWords(layout)) {
        const Form f = FormOfWord(word);
        if (f != Form::Expr && f != Form::Sep) return false;
    }
    return true;
}

// Words that cannot name a variable, label or procedure. The set is built once, on the first call,
// and is compared with Token::upper, so its entries must be in upper case.
const std::set<std::string>& Reserved() {
    static const std::set<std::string> words = [] {
        std::set<std::string> w = {
            "AND", "OR", "XOR", "NOT", "MOD", "SHL", "SHR", "INVMOD", "IF", "THEN", "ELSE", "ELSEIF",
            "END", "FOR", "TO", "STEP", "NEXT", "WHILE", "WEND", "DO", "LOOP", "UNTIL", "SELECT",
            "CASE", "IS", "GOTO", "GOSUB", "RETURN", "SUB", "FUNCTION", "CALL", "EXIT", "DIM",
            "REDIM", "PRESERVE", "CONST", "AS", "DATA", "READ", "RESTORE", "TYPE", "DECLARE", "LIB",
            "ALIAS", "BYVAL", "BYREF", "LET", "PRINT", "INPUT", "LINE", "SHARED", "ADDRESSOF",
            "CALLADDRESS", "CALLADDRESSV", "COLOR", "LOCATE", "RANDOMIZE", "SWAP", "LPRINT", "STDOUT",
            "PRINTPAGE",
        };
        // Statements that the parser reads from the table alone reserve their names here, so a new
        // table entry with a simple layout also takes its name away from programs.
        for (const StatementInfo& s : kSubOpcodes)
            if (!IsSpecialSubOpcode(s.code) && SimpleLayout(s.layout)) w.insert(s.name);
        return w;
    }();
    return words;
}

// Reads one token list once, front to back. The list must not be empty and must end with an Eof
// token: Cur() indexes it unchecked, and the loops here stop at Eof.
class Parser {
public:
    Parser(const std::vector<Token>& t, Diagnostics& d) : t_(t), diag_(d) {}

    // With no closing words ParseBlock ends only at Eof, so the whole token list is consumed.
    Program Run() {
        Program prog;
        prog.top = ParseBlock({}, /*topLevel=*/true);
        return prog;
    }

private:
    // ------------------------------------------------------------ tokens
    const Token& Cur() const { return t_[i_]; }
    // Looking beyond the last token gives that last token again, so callers may look ahead without
    // checking the length.
    const Token& Peek(int n = 1) const { return t_[std::min(i_ + n, t_.size() - 1)]; }
    // Stays on the last token once it is reached. A loop that waits for something other than Eof
    // must therefore test for Eof too, or it would spin there.
    void Next() {
        if (i_ + 1 < t_.size()) ++i_;
    }
    // Compares the upper-case text, so w must be in upper case. The kind is tested as well, so
    // that the string "THEN" is not taken for the keyword.
    bool IsWord(const char* w, int n = 0) const {
        const Token& t = Peek(n);
        return t.kind == Tok::Ident && t.upper == w;
    }
    bool IsSym(const char* s, int n = 0) const {
        const Token& t = Peek(n);
        return t.kind == Tok::Symbol && t.text == s;
    }
    bool AcceptWord(const char* w) {
        if (!IsWord(w)) return false;
        Next();
        return true;
    }
    bool AcceptSym(const char* s) {
        if (!IsSym(s)) return false;
        Next();
        return true;
    }
    // On a mismatch nothing is consumed: the caller goes on at the same token, and what fails
    // after that is silenced by Error until the flag is cleared.
    bool ExpectWord(const char* w) {
        if (AcceptWord(w)) return true;
        Error(Cur().pos, std::string("expected ") + w + Found());
        return false;
    }
    bool ExpectSym(const char* s) {
        if (AcceptSym(s)) return true;
        Error(Cur().pos, std::string("expected '") + s + "'" + Found());
        return false;
    }
    // Describes the current token, so it has to be called before the parser steps past the
    // offending one.
    std::string Found() const {
        const Token& t = Cur();
        switch (t.kind) {
        case Tok::Newline: return " at the end of the line";
        case Tok::Eof: return " at the end of the file";
        case Tok::String: return " before a string";
        default: return " before '" + t.text + "'";
        }
    }
    // ParseBlock clears errorInStatement_ before each statement; ParseType does so for each field,
    // ParseSelect before each CASE body and ExpectEnd for a missing end. Nothing clears stopped_,
    // so no error follows once it is set.
    void Error(Pos p, std::string m) {
        // one error per statement: the rest of a broken statement is noise
        if (errorInStatement_ || stopped_) return;
        errorInStatement_ = true;
        diag_.Error(p, std::move(m));
    }
    // Whether the word comes later in the statement, outside parentheses.
    bool WordAhead(const char* word) const {
        // The search starts after the current token. In SORT a() TO b() the parentheses bring
        // depth back to 0 before TO, which is found; in f(1 TO 5) the TO lies at depth 1 and does
        // not count.
        int depth = 0;
        for (size_t i = i_ + 1; i < t_.size(); ++i) {
            const Token& t = t_[i];
            if (t.kind == Tok::Newline || t.kind == Tok::Eof) return false;
            if (t.kind == Tok::Symbol) {
                if (t.text == "(") ++depth;
                else if (t.text == ")") --depth;
                else if (t.text == ":" && depth == 0) return false;
            }
            if (depth == 0 && t.kind == Tok::Ident && t.upper == word) return true;
        }
        return false;
    }

    // ELSE ends a statement only while a one-line IF is being read. Without that case, PRINT a
    // ELSE PRINT b would try to read ELSE as part of the first PRINT.
    bool AtStatementEnd() const {
        const Token& t = Cur();
        return t.kind == Tok::Newline || t.kind == Tok::Eof || (t.kind == Tok::Symbol && t.text == ":") ||
               (inSingleLineIf_ > 0 && t.kind == Tok::Ident && t.upper == "ELSE");
    }
    void SkipToStatementEnd() {
        while (!AtStatementEnd()) Next();
    }
    // On failure neither output is written and the token stays unread. On success the name is the
    // token just before i_, which ParseProc and ParseDeclare use to get its spelling as written.
    // pos may be null.
    bool ExpectIdent(std::string* upper, Pos* pos, const char* what) {
        if (Cur().kind != Tok::Ident || Reserved().count(Cur().upper)) {
            Error(Cur().pos, std::string("expected ") + what + Found());
            return false;
        }
        *upper = Cur().upper;
        if (pos) *pos = Cur().pos;
        Next();
        return true;
    }

    // ------------------------------------------------------------ blocks

    // Words that close a block; the caller checks which one it was.
    bool AtTerminator(const std::vector<std::string>& terms) const {
        for (const std::string& term : terms) {
            const size_t sp = term.find(' ');
            if (sp == std::string::npos) {
                if (IsWord(term.c_str())) return true;
            } else {
                // "END IF" is split at index 3 into END and IF, which must be the current and the
                // next word. A plain END therefore does not close the block and is read as a
                // statement.
                std::string a = term.substr(0, sp), b = term.substr(sp + 1);
                if (IsWord(a.c_str()) && IsWord(b.c_str(), 1)) return true;
            }
        }
        return false;
    }

    // Reads statements until one of terms is the current word or the tokens run out. The closing
    // word is not consumed, and the caller cannot tell from the result which of the two happened,
    // so it has to check for the word itself.
    Block ParseBlock(const std::vector<std::string>& terms, bool topLevel = false) {
        Block block;
        for (;;) {
            while (Cur().kind == Tok::Newline || IsSym(":")) {
                // Only a newline makes a label possible. After a ':' the flag keeps its value, so
                // x = 1: again: does not define a label named again.
                if (Cur().kind == Tok::Newline) lineStart_ = true;
                Next();
            }
            if (Cur().kind == Tok::Eof) break;
            if (!terms.empty() && AtTerminator(terms)) break;
            errorInStatement_ = false;
            if (lineStart_) {
                lineStart_ = false;
                // labels: a number, or a name followed by ':', at the start of a line
                if (Cur().kind == Tok::Number && Cur().integral) {
                    // A number at the start of a line becomes a statement of its own, named by its
                    // text as written, which is what GOTO and THEN compare with.
                    auto s = MakeStmt(SK::Label);
                    s->name = Cur().text;
                    Next();
                    block.push_back(std::move(s));
                    // In 100 PRINT a the label is stored and the same turn of the loop goes on to
                    // read PRINT. With nothing after the number the next turn starts at the
                    // newline.
                    if (Cur().kind == Tok::Newline) continue;
                } else if (Cur().kind == Tok::Ident && IsSym(":", 1) && !Reserved().count(Cur().upper)) {
                    // Reserved words are excluded so that a keyword followed by ':' stays a
                    // keyword. A call without arguments that stands first on its line and is
                    // followed by ':' is read as a label.
                    auto s = MakeStmt(SK::Label);
                    s->name = Cur().upper;
                    Next();
                    Next();
                    block.push_back(std::move(s));
                    continue;
                }
            }
            if (!topLevel && (IsWord("SUB") || IsWord("FUNCTION") || IsWord("TYPE"))) {
                Error(Cur().pos, Cur().upper + " definitions belong at module level");
                SkipToStatementEnd();
                continue;
            }
            if (!terms.empty() && IsWord("END") && Peek().kind != Tok::Ident) {
                // plain END inside a block is the END statement
            }
            // Remembered to see whether the statement consumed anything; see the check at the end
            // of the loop.
            const size_t before = i_;
            StmtPtr s = ParseStatement(topLevel);
            if (s) block.push_back(std::move(s));
            // The inner FOR has already taken the first name of its NEXT. Only a block opened by
            // FOR has "NEXT" as its single closing word; it breaks off here without a NEXT token,
            // and its ParseFor takes the next name from the list. In other blocks the names have
            // no loop to close and are dropped after the error.
            if (!pendingNext_.empty()) {
                // NEXT j, i: the block of the FOR around it ends here too
                if (terms.size() == 1 && terms[0] == "NEXT") break;
                const Token& name = pendingNext_.front();
                Error(name.pos, "NEXT " + name.upper + ": no FOR loop is open around the one closed before it" +
                                    (terms.empty() ? std::string() : ": the block open here ends with " + terms.back()));
                pendingNext_.clear();
            }
            // Statement parsers stop where their syntax ends and do not check what follows.
            // Surplus text, such as a further argument, is caught here for all of them.
            if (!AtStatementEnd()) {
                Error(Cur().pos, "expected the end of the statement" + Found());
                SkipToStatementEnd();
            }
            if (i_ == before) {
                // Nothing starts a statement here (an ELSE of a one-line IF
                // inside an unfinished block, say): step over it, so that
                // the block always moves on.
                Error(Cur().pos, "expected a statement" + Found());
                Next();
            }
        }
        return block;
    }

    // The position is that of the current token, so this must be called before the keyword is
    // stepped over.
    StmtPtr MakeStmt(SK k) {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->pos = Cur().pos;
        return s;
    }

    // Ends a block that a statement opened: END <word> or a single word.
    void ExpectEnd(const char* first, const char* second, const Stmt& opener) {
        // A wrong second word, as in END SUB for an IF, is reported but only the first word is
        // consumed. A null second means that one word ends the block, as WEND does.
        if (AcceptWord(first)) {
            if (second && !AcceptWord(second))
                Error(Cur().pos, std::string("expected ") + first + " " + second + Found());
            return;
        }
        // Cleared so that a missing end is reported even when the last statement in the block
        // already had an error. The error stands where reading stopped; the message gives the line
        // of the opener.
        errorInStatement_ = false;
        Error(Cur().pos, std::string("missing ") + first + (second ? std::string(" ") + second : "") +
                             " for the block opened at line " + std::to_string(opener.pos.line));
    }

    // ------------------------------------------------------------ statements

    // The passes after the parser walk statements and expressions
    // recursively: nesting beyond these limits is refused before it can
    // exhaust the stack. No written program comes near them.
    static constexpr int kMaxBlockDepth = 128;
    // Applied in two ways. Measured limits the height of the tree, which 1+1+1 raises without
    // recursion in the parser; exprDepth_ limits the recursion, which ((1)) raises without adding
    // nodes to the tree.
    static constexpr int kMaxExprDepth = 256;

    // Counts a level for as long as the object lives, so that the early returns of the parse
    // methods also undo the count. It holds a reference and must not outlive the counter.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    };

    // Reads one statement and leaves the separator after it unread. A null result means that an
    // error was met and there is nothing to add to the block. Calls nest through ParseBlock and
    // ParseLineStatements, and blockDepth_ counts them: a statement at module level has depth 1,
    // so depth 128 still passes and 129 stops the parser.
    StmtPtr ParseStatement(bool topLevel) {
        Nesting nesting(blockDepth_);
        if (blockDepth_ > kMaxBlockDepth) {
            // every enclosing block would report its missing end: stop here
            Error(Cur().pos, "blocks are nested too deeply (more than " + std::to_string(kMaxBlockDepth) +
                                 " levels); the rest of the file is not read");
            // Set after the call to Error, which would otherwise drop this message too. Moving on
            // to Eof then ends the loops of all enclosing blocks, and their complaints about
            // missing ends stay silent.
            stopped_ = true;
            while (Cur().kind != Tok::Eof) Next();
            return nullptr;
        }
        const Token& t = Cur();
        if (t.kind != Tok::Ident) {
            Error(t.pos, "expected a statement" + Found());
            SkipToStatementEnd();
            return nullptr;
        }
        const std::string w = t.upper;
        if (w == "LET") {
            Next();
            return ParseAssignOrCall();
        }
        if (w == "DIM") return ParseDim(false);
        if (w == "REDIM") return ParseDim(true);
        if (w == "CONST") return ParseConst();
        // The four print statements share one parser and differ by the code kept in sub. PRINTPAGE
        // alone takes a leading expression before its items.
        if (w == "PRINT") return ParsePrint(kSubPrint, false);
        if (w == "LPRINT") return ParsePrint(kSubLprint, false);
        if (w == "STDOUT") return ParsePrint(kSubStdout, false);
        if (w == "PRINTPAGE") return ParsePrint(kSubPrintPage, true);
        if (w == "IF") return ParseIf();
        if (w == "FOR") return ParseFor();
        if (w == "WHILE") return ParseWhile();
        if (w == "DO") return ParseDo();
        if (w == "SELECT") return ParseSelect();
        if (w == "GOTO" || w == "GOSUB") {
            auto s = MakeStmt(w == "GOTO" ? SK::Goto : SK::Gosub);
            Next();
            s->name = ParseLabelName();
            return s;
        }
        if (w == "RETURN") {
            auto s = MakeStmt(SK::Return);
            Next();
            return s;
        }
        if (w == "EXIT") return ParseExit();
        if (w == "END") {
            auto s = MakeStmt(SK::End);
            Next();
            // An END IF or END SUB that gets here was not the closing word of the open block. END
            // before the ELSE of a one-line IF is still the plain statement, hence the second
            // test.
            if (Cur().kind == Tok::Ident && !AtStatementEnd()) {
                Error(Cur().pos, "END " + Cur().upper + " without a matching block");
                SkipToStatementEnd();
                return nullptr;
            }
            return s;
        }
        // SORT is tried as a statement only when a name follows and a TO stands outside
        // parentheses later on. Otherwise the branches below get the word.
        if (w == "SORT" && Peek().kind == Tok::Ident && WordAhead("TO")) {
            auto s = MakeStmt(SK::Sort);
            Next();
            // ParsePostfix accepts a name with indexes and members but no operators, so the TO or
            // comma after it is left for this statement. The same holds for the targets of READ,
            // INPUT, SWAP and FOR.
            s->target = ParsePostfix();
            ExpectWord("TO");
            s->value = ParsePostfix();
            if (AcceptSym(",")) s->extra = ParseExpr();
            return s;
        }
        if (w == "FILLARRAY" && Peek().kind == Tok::Ident) {
            auto s = MakeStmt(SK::FillArray);
            Next();
            s->target = ParsePostfix();
            if (!IsSym(",")) Error(Cur().pos, "FILLARRAY needs values after the array" + Found());
            while (AcceptSym(",")) s->exprs.push_back(ParseExpr());
            return s;
        }
        if (w == "DATA") return ParseData();
        if (w == "READ") {
            auto s = MakeStmt(SK::Read);
            Next();
            do s->exprs.push_back(ParsePostfix());
            while (AcceptSym(","));
            return s;
        }
        if (w == "RESTORE") {
            auto s = MakeStmt(SK::Restore);
            Next();
            // RESTORE without a label leaves the name empty.
            if (!AtStatementEnd()) s->name = ParseLabelName();
            return s;
        }
        if (w == "SUB" || w == "FUNCTION") return ParseProc(topLevel);
        if (w == "DECLARE") return ParseDeclare();
        if (w == "TYPE") return ParseType();
        if (w == "CALL") {
            Next();
            auto s = ParseAssignOrCall();
            // CALL shares the parser of plain assignments and calls, so CALL x = 1 comes back as
            // an assignment and has to be refused here.
            if (s && s->kind != SK::CallSub) {
                Error(s->pos, "CALL needs a procedure name");
                return nullptr;
            }
            // Marks a call written with the word CALL, as the two forms are otherwise the same in
            // the tree.
            if (s) s->flag2 = true;
            return s;
        }
        if (w == "COLOR" || w == "LOCATE") {
            auto s = MakeStmt(w == "COLOR" ? SK::Color : SK::Locate);
            Next();
            ParseOptionalList(s->exprs, w == "COLOR" ? 2 : 3);
            return s;
        }
        if (w == "RANDOMIZE") {
            auto s = MakeStmt(SK::Randomize);
            Next();
            if (!AtStatementEnd()) s->exprs.push_back(ParseExpr());
            return s;
        }
        if (w == "CALLADDRESS" || w == "CALLADDRESSV") {
            auto s = MakeStmt(SK::CallAddress);
            s->flag2 = w == "CALLADDRESSV";
            Next();
            s->target = ParseExpr();
            while (AcceptSym(",")) s->exprs.push_back(ParseExpr());
            return s;
        }
        // LINE counts only with INPUT right behind it; flag records that form, and the second Next
        // steps over its second word.
        if (w == "INPUT" || (w == "LINE" && IsWord("INPUT", 1))) {
            auto s = MakeStmt(SK::Input);
            s->flag = w == "LINE";
            Next();
            if (s->flag) Next();
            // Only a string literal is taken as a prompt, and it goes into value while the
            // variables go into exprs. INPUT "Name"; n$ gives the value "Name" and one target; a
            // ',' serves as well as the ';'.
            if (Cur().kind == Tok::String) {
                auto p = std::make_unique<Expr>();
                p->kind = EK::String;
                p->pos = Cur().pos;
                p->text = Cur().text;
                s->value = std::move(p);
                Next();
                if (!AcceptSym(";")) ExpectSym(",");
            }
            do s->exprs.push_back(ParsePostfix());
            while (AcceptSym(","));
            return s;
        }
        if (w == "SWAP") {
            auto s = MakeStmt(SK::Swap);
            Next();
            s->target = ParsePostfix();
            ExpectSym(",");
            s->value = ParsePostfix();
            return s;
        }
        // Reached only by words without a branch above. The number of expression words in the
        // layout is the exact number of arguments: with two, the loop reads one, requires a comma
        // and reads the other. A missing argument fails here, a surplus one in ParseBlock.
        if (const StatementInfo* info = FindSimpleKeywordStatement(w)) {
            auto s = MakeStmt(SK::Keyword);
            s->name = w;
            s->sub = info->code;
            Next();
            int count = 0;
            for (std::string_view word : LayoutWords(info->layout)) count += FormOfWord(word) == Form::Expr;
            for (int k = 0; k < count; ++k) {
                if (k && !ExpectSym(",")) break;
                s->exprs.push_back(ParseExpr());
            }
            return s;
        }
        // Catches keywords that cannot start a statement, such as a stray THEN or a WEND without
        // its WHILE, before they are tried as a name.
        if (Reserved().count(w)) {
            Error(t.pos, "unexpected " + w);
            SkipToStatementEnd();
            return nullptr;
        }
        return ParseAssignOrCall();
    }

    // Returns a number as written and a name in upper case, the same forms in which ParseBlock
    // stores labels. The result is empty after an error.
    std::string ParseLabelName() {
        if (Cur().kind == Tok::Number && Cur().integral) {
            std::string n = Cur().text;
            Next();
            return n;
        }
        std::string name;
        Pos p;
        if (!ExpectIdent(&name, &p, "a label")) return "";
        return name;
    }

    // Up to n optional comma-separated expressions (COLOR, LOCATE).
    void ParseOptionalList(std::vector<ExprPtr>& out, int n) {
        // A null entry marks an argument left out, so that later ones keep their place: COLOR , 4
        // gives null and 4. LOCATE 5,, first gives 5, null, null, and the trimming at the end
        // leaves just 5.
        for (int k = 0; k < n; ++k) {
            if (AtStatementEnd() || IsSym(",")) out.push_back(nullptr);
            else out.push_back(ParseExpr());
            if (!AcceptSym(",")) break;
        }
        while (!out.empty() && !out.back()) out.pop_back();
    }

    // Whether this is an assignment or a call shows only after the first operand, so that is read
    // before the statement is made. ParsePostfix does not consume '=', which makes the first one
    // the assignment; any further one belongs to ParseExpr, so a = b = c assigns the result of
    // comparing b with c.
    StmtPtr ParseAssignOrCall() {
        const Pos p = Cur().pos;
        if (Cur().kind != Tok::Ident || Reserved().count(Cur().upper)) {
            Error(p, "expected a statement" + Found());
            SkipToStatementEnd();
            return nullptr;
        }
        ExprPtr target = ParsePostfix();
        if (!target) return nullptr;
        if (AcceptSym("=")) {
            auto s = std::make_unique<Stmt>();
            s->kind = SK::Assign;
            s->pos = p;
            s->target = std::move(target);
            s->value = ParseExpr();
            return s;
        }
        auto s = std::make_unique<Stmt>();
        s->kind = SK::CallSub;
        s->pos = p;
        if (target->kind == EK::Name || (target->kind == EK::Call && target->lhs == nullptr)) {
            s->name = target->text;
            s->target = std::move(target);
            if (!AtStatementEnd()) {
                // Arguments come either in parentheses or bare, not both. Foo (1), 2 is refused
                // because the parentheses were already read as the whole argument list.
                if (s->target->parens) {
                    Error(Cur().pos, "expected '=' or the end of the statement" + Found());
                    SkipToStatementEnd();
                    return nullptr;
                }
                // Bare arguments are added to the operand that was read as a plain name. Its kind
                // stays EK::Name and parens stays false, so a call such as Foo 1, 2 is known by
                // the statement kind and not by the operand.
                do s->target->args.push_back(ParseExpr());
                while (AcceptSym(","));
            }
            return s;
        }
        // For a method call the statement's name stays empty; object, method and arguments are all
        // found in target.
        if (target->kind == EK::Member) {
            // obj.Method a, b
            s->target = std::move(target);
            if (!AtStatementEnd()) {
                do s->target->memberArgs.push_back(ParseExpr());
                while (AcceptSym(","));
            }
            return s;
        }
        // Reached by operands that can be assigned to but not called, such as s$[1] without an '='
        // behind it.
        Error(p, "expected an assignment or a procedure call");
        SkipToStatementEnd();
        return nullptr;
    }

    void ParseTypeSpec(TypeSpec& ts) {
        ts.pos = Cur().pos;
        if (Cur().kind != Tok::Ident) {
            Error(Cur().pos, "expected a type name" + Found());
            return;
        }
        ts.name = Cur().upper;
        Next();
        // ParseUnary takes a single operand, a sign included. A longer length expression has to
        // stand in parentheses, since the text after the operand goes back to the caller.
        if (ts.name == "STRING" && AcceptSym("*")) ts.fixedLength = ParseUnary();
    }

    void ParseBounds(std::vector<Bound>& bounds) {
        // The caller has consumed the '(' and consumes the ')' as well. Empty parentheses give no
        // bounds. In a(5, 2 TO 8) the first bound has a null lower and the upper 5, the second has
        // 2 and 8.
        if (IsSym(")")) return;
        do {
            Bound b;
            ExprPtr first = ParseExpr();
            if (AcceptWord("TO")) {
                b.lower = std::move(first);
                b.upper = ParseExpr();
            } else {
                b.upper = std::move(first);
            }
            bounds.push_back(std::move(b));
        } while (AcceptSym(","));
    }

    StmtPtr ParseDim(bool redim) {
        auto s = MakeStmt(redim ? SK::Redim : SK::Dim);
        Next();
        if (redim && AcceptWord("PRESERVE")) s->flag = true;
        // SHARED is accepted and leaves no trace in the tree.
        AcceptWord("SHARED");
        do {
            DimDecl d;
            // The names read before the fault stay in the returned statement, so that later uses
            // of them do not look undeclared.
            if (!ExpectIdent(&d.name, &d.pos, "a variable name")) {
                SkipToStatementEnd();
                return s;
            }
            if (AcceptSym("(")) {
                d.isArray = true;
                ParseBounds(d.bounds);
                ExpectSym(")");
            }
            if (AcceptWord("AS")) ParseTypeSpec(d.type);
            s->decls.push_back(std::move(d));
        } while (AcceptSym(","));
        return s;
    }

    // decls and exprs run in parallel: the value of decls[k] is exprs[k]. Both are filled in the
    // same turn of the loop, so they stay equally long when a later name is broken.
    StmtPtr ParseConst() {
        auto s = MakeStmt(SK::Const);
        Next();
        do {
            DimDecl d;
            if (!ExpectIdent(&d.name, &d.pos, "a constant name")) {
                SkipToStatementEnd();
                return s;
            }
            if (AcceptWord("AS")) ParseTypeSpec(d.type);
            ExpectSym("=");
            s->decls.push_back(std::move(d));
            s->exprs.push_back(ParseExpr());
        } while (AcceptSym(","));
        return s;
    }

    StmtPtr ParsePrint(uint8_t sub, bool withPage) {
        auto s = MakeStmt(SK::Print);
        s->sub = sub;
        Next();
        if (withPage) {
            s->target = ParseExpr();
            if (!AtStatementEnd()) ExpectSym(",");
        }
        // An item is a value with the separator behind it, and either may be missing. PRINT a; b,
        // gives a with ';' and b with ','; the ',' stays on the last item although no value
        // follows. PRINT , a starts with an item that has a null value.
        while (!AtStatementEnd()) {
            PrintItem item;
            if (!IsSym(";") && !IsSym(",")) item.value = ParseExpr();
            if (AcceptSym(";")) item.sep = ';';
            else if (AcceptSym(",")) item.sep = ',';
            const bool more = item.sep != 0;
            s->items.push_back(std::move(item));
            // Without a separator the list is over. What still stands on the line is reported by
            // ParseBlock as surplus.
            if (!more) break;
        }
        return s;
    }

    // What follows THEN decides the form: the end of the line opens a block that needs END IF or
    // ENDIF, while anything else makes it a one-line IF that needs no end.
    StmtPtr ParseIf() {
        auto s = MakeStmt(SK::If);
        Next();
        IfArm arm;
        arm.cond = ParseExpr();
        ExpectWord("THEN");
        if (Cur().kind != Tok::Newline && Cur().kind != Tok::Eof) {
            // single-line IF: IF c THEN stmts [ELSE stmts]; "THEN 100" jumps to a line label
            ++inSingleLineIf_;
            // The count is raised for both branches so that AtStatementEnd sees ELSE as an end. It
            // must be lowered again before returning, or an ELSE in later statements would cut
            // them short.
            arm.body = ParseLineStatements();
            s->arms.push_back(std::move(arm));
            // A nested one-line IF has looked for its ELSE before control returns here. In IF a
            // THEN IF b THEN x ELSE y the ELSE therefore belongs to the test of b.
            if (AcceptWord("ELSE")) s->elseBody = ParseLineStatements();
            --inSingleLineIf_;
            return s;
        }
        // The block stops at any of the words that may follow an arm; the loop below then finds
        // out which one it was. ENDIF and END IF are both accepted.
        arm.body = ParseBlock({"ELSEIF", "ELSE", "END IF", "ENDIF"});
        s->arms.push_back(std::move(arm));
        for (;;) {
            if (AcceptWord("ELSEIF")) {
                IfArm a;
                a.cond = ParseExpr();
                ExpectWord("THEN");
                a.body = ParseBlock({"ELSEIF", "ELSE", "END IF", "ENDIF"});
                s->arms.push_back(std::move(a));
                continue;
            }
            if (AcceptWord("ELSE")) {
                s->elseBody = ParseBlock({"ELSEIF", "ELSE", "END IF", "ENDIF"});
                if (IsWord("ELSEIF") || IsWord("ELSE")) {
                    Error(Cur().pos, Cur().upper + " after ELSE");
                    SkipToStatementEnd();
                }
                continue;
            }
            break;
        }
        if (AcceptWord("ENDIF")) return s;
        ExpectEnd("END", "IF", *s);
        return s;
    }

    // Statements of a single-line IF branch, separated by ':'.
    Block ParseLineStatements() {
        Block b;
        // A bare number after THEN or ELSE is a GOTO to that line: IF a THEN 100 ELSE 200 yields
        // one jump in each branch. Nothing further is read into the branch after it.
        if (Cur().kind == Tok::Number && Cur().integral) {
            auto g = MakeStmt(SK::Goto);
            g->name = Cur().text;
            Next();
            b.push_back(std::move(g));
            return b;
        }
        for (;;) {
            if (Cur().kind == Tok::Newline || Cur().kind == Tok::Eof || IsWord("ELSE")) break;
            // The inner IF reads up to the end of the line, including what follows a ':', so the
            // branch around it is finished as well.
            if (IsWord("IF")) {
                // nested single-line IF takes the rest of the line
                if (StmtPtr s = ParseStatement(false)) b.push_back(std::move(s));
                break;
            }
            if (IsWord("SUB") || IsWord("FUNCTION") || IsWord("TYPE")) {
                // their blocks would end at the ELSE of this line
                Error(Cur().pos, Cur().upper + " definitions belong at module level");
                SkipToStatementEnd();
                break;
            }
            StmtPtr s = ParseStatement(false);
            if (s) b.push_back(std::move(s));
            if (!pendingNext_.empty()) {
                // the statements of a one-line IF are one block: a loop
                // opened before the IF cannot end inside it
                const Token& name = pendingNext_.front();
                Error(name.pos, "NEXT " + name.upper + " inside a one-line IF cannot close a loop opened before it");
                pendingNext_.clear();
            }
            // The ':' is consumed here, while an ELSE or the end of the line is left for ParseIf.
            if (!AcceptSym(":")) break;
        }
        return b;
    }

    // The start value goes into value, the limit into extra and the step into step, which stays
    // null when STEP is left out.
    StmtPtr ParseFor() {
        auto s = MakeStmt(SK::For);
        Next();
        s->target = ParsePostfix();
        ExpectSym("=");
        s->value = ParseExpr();
        ExpectWord("TO");
        s->extra = ParseExpr();
        if (AcceptWord("STEP")) s->step = ParseExpr();
        s->body = ParseBlock({"NEXT"});
        // For FOR i, FOR j, NEXT j, i the inner loop takes j and puts i on the list. The outer
        // ParseBlock then stops, and this branch takes i as the outer loop's name and removes it,
        // so no NEXT token is expected. A third name would stay on the list for the loop around
        // that.
        if (!pendingNext_.empty()) {
            // the NEXT of an inner loop named this one too: NEXT j, i
            s->name = pendingNext_.front().upper;
            s->namePos = pendingNext_.front().pos;
            pendingNext_.erase(pendingNext_.begin());
            return s;
        }
        if (!AcceptWord("NEXT")) {
            Error(Cur().pos, "missing NEXT for the FOR at line " + std::to_string(s->pos.line));
            return s;
        }
        // The counter after NEXT is optional. The second test keeps an ELSE of a one-line IF from
        // being taken as the counter.
        if (Cur().kind == Tok::Ident && !AtStatementEnd()) {
            s->name = Cur().upper;  // checked against the counter
            s->namePos = Cur().pos;
            Next();
            // NEXT j, i closes this loop and then the ones around it, in
            // the order named: the enclosing FORs take the other names.
            while (AcceptSym(",")) {
                if (Cur().kind != Tok::Ident || Reserved().count(Cur().upper)) {
                    Error(Cur().pos, "expected the counter of an enclosing FOR after the comma" + Found());
                    break;
                }
                // The whole token is kept because both the name and its position are needed for
                // the enclosing loop and for error messages.
                pendingNext_.push_back(Cur());
                Next();
            }
        }
        return s;
    }

    StmtPtr ParseWhile() {
        auto s = MakeStmt(SK::While);
        Next();
        s->value = ParseExpr();
        s->body = ParseBlock({"WEND"});
        ExpectEnd("WEND", nullptr, *s);
        return s;
    }

    // flag marks a condition at the top and flag2 that it is an UNTIL; postCond is 1 for LOOP
    // WHILE and 2 for LOOP UNTIL. All forms keep their expression in value, which has room for one
    // condition only.
    StmtPtr ParseDo() {
        auto s = MakeStmt(SK::Do);
        Next();
        if (IsWord("WHILE") || IsWord("UNTIL")) {
            s->flag = true;
            s->flag2 = IsWord("UNTIL");
            Next();
            s->value = ParseExpr();
        }
        s->body = ParseBlock({"LOOP"});
        if (!AcceptWord("LOOP")) {
            Error(Cur().pos, "missing LOOP for the DO at line " + std::to_string(s->pos.line));
            return s;
        }
        if (IsWord("WHILE") || IsWord("UNTIL")) {
            if (s->flag) Error(Cur().pos, "a DO loop has one condition, at the top or at the bottom");
            s->postCond = IsWord("WHILE") ? 1 : 2;
            Next();
            s->value = ParseExpr();
        }
        return s;
    }

    StmtPtr ParseSelect() {
        auto s = MakeStmt(SK::Select);
        Next();
        ExpectWord("CASE");
        s->value = ParseExpr();
        for (;;) {
            while (Cur().kind == Tok::Newline || IsSym(":")) Next();
            if (IsWord("END") && IsWord("SELECT", 1)) {
                Next();
                Next();
                break;
            }
            if (!IsWord("CASE")) {
                Error(Cur().pos, "expected CASE or END SELECT" + Found());
                // Eof must leave the loop, both here and after the skip, because Next does not
                // move past it. Anywhere else the separator is stepped over so that the search for
                // CASE goes on.
                if (Cur().kind == Tok::Eof) break;
                SkipToStatementEnd();
                if (Cur().kind == Tok::Eof) break;
                Next();
                continue;
            }
            CaseClause c;
            c.pos = Cur().pos;
            Next();
            if (AcceptWord("ELSE")) {
                c.isElse = true;
            } else {
                // CASE 1, 3 TO 5, IS > 9 gives three items: 1 in a, the range with 3 in a and 5 in
                // b, and the comparison with its operator in op and 9 in b. For IS the field a
                // stays null.
                do {
                    CaseItem item;
                    item.pos = Cur().pos;
                    if (AcceptWord("IS")) {
                        item.kind = CaseItem::Is;
                        item.op = ComparisonOp();
                        if (!item.op) Error(Cur().pos, "expected a comparison after IS" + Found());
                        else Next();
                        item.b = ParseExpr();
                    } else {
                        item.a = ParseExpr();
                        if (AcceptWord("TO")) {
                            item.kind = CaseItem::Range;
                            item.b = ParseExpr();
                        }
                    }
                    c.items.push_back(std::move(item));
                } while (AcceptSym(","));
            }
            errorInStatement_ = false;
            // ParseBlock leaves CASE and END SELECT unread for the loop above. Since the term is
            // the pair END SELECT, a plain END can stand in the body.
            c.body = ParseBlock({"CASE", "END SELECT"});
            s->cases.push_back(std::move(c));
        }
        return s;
    }

    // Gives the token code of a comparison without consuming it, or 0 for anything else.
    // ParseCompare and the IS form use the result as a truth value, so the codes must not be 0.
    uint8_t ComparisonOp() const {
        if (Cur().kind != Tok::Symbol) return 0;
        const std::string& t = Cur().text;
        if (t == "=") return kTokEq;
        if (t == "<>") return kTokNe;
        if (t == "<") return kTokLt;
        if (t == ">") return kTokGt;
        if (t == "<=") return kTokLe;
        if (t == ">=") return kTokGe;
        return 0;
    }

    StmtPtr ParseExit() {
        // Saved before EXIT is stepped over, so that the statement points at EXIT and not at the
        // word after it.
        const Pos p = Cur().pos;
        Next();
        if (AcceptWord("FOR")) return WithPos(MakeStmtAt(SK::ExitFor, p));
        if (AcceptWord("DO")) return WithPos(MakeStmtAt(SK::ExitDo, p));
        if (AcceptWord("WHILE")) {
            StmtPtr s = WithPos(MakeStmtAt(SK::ExitDo, p));
            s->flag = true;  // the innermost WHILE loop
            return s;
        }
        if (AcceptWord("SUB") || AcceptWord("FUNCTION")) return WithPos(MakeStmtAt(SK::ExitProc, p));
        Error(Cur().pos, "expected FOR, DO, WHILE, SUB or FUNCTION after EXIT" + Found());
        SkipToStatementEnd();
        return nullptr;
    }
    StmtPtr MakeStmtAt(SK k, Pos p) {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->pos = p;
        return s;
    }
    static StmtPtr WithPos(StmtPtr s) { return s; }

    StmtPtr ParseData() {
        auto s = MakeStmt(SK::Data);
        Next();
        do {
            // The separators decide the number of items: DATA 1,,3 gives three with an empty
            // string in the middle, DATA 1, gives two, and DATA alone gives a single empty string.
            if (AtStatementEnd() || IsSym(",")) {
                // an empty item is the empty string
                auto e = std::make_unique<Expr>();
                e->kind = EK::String;
                e->pos = Cur().pos;
                s->exprs.push_back(std::move(e));
            } else {
                s->exprs.push_back(ParseExpr());
            }
        } while (AcceptSym(","));
        return s;
    }

    void ParseParams(std::vector<ParamDecl>& params, bool* varArgs) {
        // Parentheses may be left out altogether, which means no parameters. varArgs is only ever
        // set here, so the caller provides the initial false.
        if (!AcceptSym("(")) return;
        if (AcceptSym(")")) return;
        do {
            // The tokens hold "..." as three single dots. It must be the last entry: the loop ends
            // here and the closing parenthesis has to follow.
            if (IsSym(".") && IsSym(".", 1) && IsSym(".", 2)) {
                Next();
                Next();
                Next();
                *varArgs = true;
                break;
            }
            ParamDecl p;
            if (AcceptWord("BYVAL")) p.byVal = true;
            else if (AcceptWord("BYREF")) p.byRef = true;
            if (!ExpectIdent(&p.name, &p.pos, "a parameter name")) break;
            // Empty parentheses after the name mark an array parameter; bounds are not accepted
            // there.
            if (AcceptSym("(")) {
                p.isArray = true;
                ExpectSym(")");
            }
            if (AcceptWord("AS")) ParseTypeSpec(p.type);
            params.push_back(std::move(p));
        } while (AcceptSym(","));
        ExpectSym(")");
    }

    StmtPtr ParseProc(bool topLevel) {
        auto s = MakeStmt(SK::ProcDef);
        s->flag = IsWord("FUNCTION");
        const char* word = s->flag ? "FUNCTION" : "SUB";
        Next();
        if (!topLevel) Error(s->pos, std::string(word) + " definitions belong at module level");
        Pos np;
        if (!ExpectIdent(&s->name, &np, "a procedure name")) {
            // With a broken header the body is still read below, so that its END SUB or END
            // FUNCTION finds an opener and does not cause a second error.
            SkipToStatementEnd();
        } else {
            s->pos = np;
            s->alias = t_[i_ - 1].text;  // the name as written, for run-time reports
            ParseParams(s->params, &s->flag2);
            if (s->flag && AcceptWord("AS")) ParseTypeSpec(s->type);
        }
        if (!AtStatementEnd()) {
            Error(Cur().pos, "expected the end of the line" + Found());
            SkipToStatementEnd();
        }
        // Only the END with the same word closes the body: END FUNCTION does not end a SUB. The
        // body is read as not being at module level, which makes ParseBlock refuse definitions
        // inside it.
        s->body = ParseBlock({std::string("END ") + word});
        ExpectEnd("END", word, *s);
        return s;
    }

    StmtPtr ParseDeclare() {
        auto s = MakeStmt(SK::Declare);
        Next();
        if (AcceptWord("FUNCTION")) s->flag = true;
        else if (!AcceptWord("SUB")) {
            Error(Cur().pos, "expected SUB or FUNCTION after DECLARE" + Found());
            SkipToStatementEnd();
            return nullptr;
        }
        Pos np;
        if (!ExpectIdent(&s->name, &np, "a procedure name")) {
            SkipToStatementEnd();
            return nullptr;
        }
        // As in ParseProc, the statement points at the name and not at its keyword.
        s->pos = np;
        const std::string written = t_[i_ - 1].text;  // routine names are case-sensitive
        if (AcceptWord("LIB")) {
            if (Cur().kind != Tok::String) {
                Error(Cur().pos, "expected the library name as a string" + Found());
                SkipToStatementEnd();
                return nullptr;
            }
            s->library = Cur().text;
            Next();
            if (AcceptWord("ALIAS")) {
                if (Cur().kind != Tok::String) {
                    Error(Cur().pos, "expected the routine name as a string" + Found());
                    SkipToStatementEnd();
                    return nullptr;
                }
                s->alias = Cur().text;
                Next();
            }
        }
        // Without an ALIAS the routine name is the declared name in its original letter case, as
        // s->name holds only the upper-case form. Without LIB the library stays empty.
        if (s->alias.empty()) s->alias = written;
        ParseParams(s->params, &s->flag2);
        if (s->flag && AcceptWord("AS")) ParseTypeSpec(s->type);
        return s;
    }

    // Field lines are not statements, so this reads them itself up to END TYPE and does not go
    // through ParseBlock.
    StmtPtr ParseType() {
        auto s = MakeStmt(SK::TypeDef);
        Next();
        Pos np;
        if (!ExpectIdent(&s->name, &np, "a type name")) SkipToStatementEnd();
        // i_ cannot reach this value, so the first turn of the loop does not skip a token.
        size_t last = t_.size();
        for (;;) {
            // a line that stops where it started (an ELSE ends a statement
            // inside a single-line IF) is stepped over, one token at a time
            if (i_ == last) Next();
            last = i_;
            while (Cur().kind == Tok::Newline || IsSym(":")) Next();
            if (Cur().kind == Tok::Eof) {
                Error(s->pos, "missing END TYPE");
                return s;
            }
            if (IsWord("END") && IsWord("TYPE", 1)) {
                Next();
                Next();
                return s;
            }
            errorInStatement_ = false;
            DimDecl d;
            if (!ExpectIdent(&d.name, &d.pos, "a field name")) {
                SkipToStatementEnd();
                continue;
            }
            if (AcceptSym("(")) {
                d.isArray = true;
                ParseBounds(d.bounds);
                ExpectSym(")");
            }
            // Unlike in DIM, the type of a field is required.
            if (ExpectWord("AS")) ParseTypeSpec(d.type);
            s->decls.push_back(std::move(d));
            if (!AtStatementEnd()) {
                Error(Cur().pos, "expected the end of the field" + Found());
                SkipToStatementEnd();
            }
        }
    }

    // ------------------------------------------------------------ expressions

    ExprPtr MakeExpr(EK k, Pos p) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = p;
        return e;
    }

    // Binary operators are all built here, so none can escape the height limit in Measured.
    ExprPtr Binary(uint8_t op, ExprPtr l, ExprPtr r, Pos p) {
        auto e = MakeExpr(EK::Binary, p);
        e->op = op;
        e->lhs = std::move(l);
        e->rhs = std::move(r);
        return Measured(std::move(e));
    }

    void TooDeep(Pos p) {
        Error(p, "the expression is nested too deeply (more than " + std::to_string(kMaxExprDepth) +
                     " levels of operators, parentheses and calls)");
    }

    // Sets the height of a node from its operands. A node beyond the limit is
    // replaced by a number, so that a long chain such as 1+1+...+1 stays
    // bounded while the parser reads on to the end of the statement.
    ExprPtr Measured(ExprPtr e) {
        // A node is one higher than its highest operand: operands of heights 3 and 5 give 6. Null
        // operands are passed over, so this works for unary, member and call nodes alike.
        int h = 0;
        auto take = [&h](const ExprPtr& c) {
            if (c) h = std::max(h, c->height);
        };
        take(e->lhs);
        take(e->rhs);
        for (const ExprPtr& a : e->args) take(a);
        for (const ExprPtr& a : e->memberArgs) take(a);
        e->height = h + 1;
        // Height 256 still passes. In a longer chain the new node is dropped and its left operand
        // returned, so the next operator meets the limit again and is dropped in turn, while the
        // error appears once for the statement.
        if (e->height <= kMaxExprDepth) return e;
        TooDeep(e->pos);
        // an operator or index chain keeps its left operand, and with it its kind
        if ((e->kind == EK::Binary || e->kind == EK::CharIndex) && e->lhs) return std::move(e->lhs);
        return MakeExpr(EK::Number, e->pos);
    }

    // Parentheses, arguments, signs and NOT parse recursively: each level
    // counts, and the parser stops descending at the limit.
    bool DescentTooDeep() {
        // The caller must have counted its own level with Nesting before this test. Skipping to
        // the end of the statement leaves nothing for the unwinding callers to descend into again.
        if (exprDepth_ <= kMaxExprDepth) return false;
        TooDeep(Cur().pos);
        SkipToStatementEnd();
        return true;
    }

    // Reads a whole expression and does not return null: where an operand is missing or the limit
    // is hit, a number node takes its place, so callers can use the result without a test.
    ExprPtr ParseExpr() {
        Nesting nesting(exprDepth_);
        if (DescentTooDeep()) return MakeExpr(EK::Number, Cur().pos);
        return ParseXor();
    }

    // From here down, a method reads its operands through the one that binds tighter: XOR, OR,
    // AND, NOT, comparisons, shifts, + and -, MOD, \, * and /, sign, ^. The loops collect from the
    // left, so 10 - 3 - 2 is (10 - 3) - 2, which is 5. A new operator belongs at the level that
    // gives it the right strength.
    ExprPtr ParseXor() {
        ExprPtr l = ParseOr();
        while (IsWord("XOR")) {
            Pos p = Cur().pos;
            Next();
            l = Binary(kTokXor, std::move(l), ParseOr(), p);
        }
        return l;
    }
    ExprPtr ParseOr() {
        ExprPtr l = ParseAnd();
        while (IsWord("OR")) {
            Pos p = Cur().pos;
            Next();
            l = Binary(kTokOr, std::move(l), ParseAnd(), p);
        }
        return l;
    }
    ExprPtr ParseAnd() {
        ExprPtr l = ParseNot();
        while (IsWord("AND")) {
            Pos p = Cur().pos;
            Next();
            l = Binary(kTokAnd, std::move(l), ParseNot(), p);
        }
        return l;
    }
    ExprPtr ParseNot() {
        // NOT binds looser than a comparison: NOT a = b negates the result of a = b. For the same
        // reason it cannot be the right operand of a comparison or of + without parentheses, as
        // ParsePrimary refuses the reserved word.
        if (IsWord("NOT")) {
            Nesting nesting(exprDepth_);
            if (DescentTooDeep()) return MakeExpr(EK::Number, Cur().pos);
            Pos p = Cur().pos;
            Next();
            auto e = MakeExpr(EK::Unary, p);
            e->op = kTokNot;
            e->lhs = ParseNot();
            return Measured(std::move(e));
        }
        return ParseCompare();
    }
    ExprPtr ParseCompare() {
        ExprPtr l = ParseShift();
        // Comparisons chain like other operators: a < b < c compares the result of a < b with c.
        while (uint8_t op = ComparisonOp()) {
            Pos p = Cur().pos;
            Next();
            l = Binary(op, std::move(l), ParseShift(), p);
        }
        return l;
    }
    ExprPtr ParseShift() {
        ExprPtr l = ParseAdd();
        // Shifts bind looser than addition: 1 SHL 2 + 3 shifts by 5.
        while (IsWord("SHL") || IsWord("SHR")) {
            Pos p = Cur().pos;
            uint8_t op = IsWord("SHL") ? kTokShl : kTokShr;
            Next();
            l = Binary(op, std::move(l), ParseAdd(), p);
        }
        return l;
    }
    ExprPtr ParseAdd() {
        ExprPtr l = ParseMod();
        while (IsSym("+") || IsSym("-")) {
            Pos p = Cur().pos;
            uint8_t op = IsSym("+") ? kTokAdd : kTokSub;
            Next();
            l = Binary(op, std::move(l), ParseMod(), p);
        }
        return l;
    }
    ExprPtr ParseMod() {
        ExprPtr l = ParseIntDiv();
        while (IsWord("MOD") || IsWord("INVMOD")) {
            Pos p = Cur().pos;
            uint8_t op = IsWord("MOD") ? kTokMod : kTokInvMod;
            Next();
            l = Binary(op, std::move(l), ParseIntDiv(), p);
        }
        return l;
    }
    ExprPtr ParseIntDiv() {
        ExprPtr l = ParseMul();
        while (IsSym("\\")) {
            Pos p = Cur().pos;
            Next();
            l = Binary(kTokIDiv, std::move(l), ParseMul(), p);
        }
        return l;
    }
    ExprPtr ParseMul() {
        ExprPtr l = ParseUnary();
        while (IsSym("*") || IsSym("/")) {
            Pos p = Cur().pos;
            uint8_t op = IsSym("*") ? kTokMul : kTokDiv;
            Next();
            l = Binary(op, std::move(l), ParseUnary(), p);
        }
        return l;
    }
    ExprPtr ParseUnary() {
        // The sign is applied after the power: -2 ^ 2 is -(2 ^ 2), which is -4. A plus sign adds
        // no node to the tree, but it recurses and therefore counts as a level too.
        if (IsSym("-") || IsSym("+")) {
            Nesting nesting(exprDepth_);
            if (DescentTooDeep()) return MakeExpr(EK::Number, Cur().pos);
            if (AcceptSym("+")) return ParseUnary();
            Pos p = Cur().pos;
            Next();
            auto e = MakeExpr(EK::Unary, p);
            e->op = kTokNeg;
            e->lhs = ParseUnary();
            return Measured(std::move(e));
        }
        return ParsePower();
    }
    ExprPtr ParsePower() {
        ExprPtr l = ParsePostfix();
        // Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2, which is 64.
        while (IsSym("^")) {
            Pos p = Cur().pos;
            Next();
            // the exponent may carry its own sign: 2 ^ -1
            ExprPtr r;
            if (IsSym("-")) {
                Pos q = Cur().pos;
                Next();
                r = MakeExpr(EK::Unary, q);
                r->op = kTokNeg;
                r->lhs = ParsePostfix();
                r = Measured(std::move(r));
            } else {
                r = ParsePostfix();
            }
            l = Binary(kTokPow, std::move(l), std::move(r), p);
        }
        return l;
    }

    void ParseArgs(std::vector<ExprPtr>& args) {
        // The '(' has been consumed by the caller; the matching ')' is consumed here, also for an
        // empty list.
        if (AcceptSym(")")) return;
        do args.push_back(ParseExpr());
        while (AcceptSym(","));
        ExpectSym(")");
    }

    ExprPtr ParsePostfix() {
        ExprPtr e = ParsePrimary();
        if (!e) return MakeExpr(EK::Number, Cur().pos);
        for (;;) {
            // The dot counts only with a word behind it. Every turn wraps what was read so far as
            // the left operand, so a.b.c becomes member c of member b of a, and indexes and
            // members may be mixed in any order.
            if (IsSym(".") && Peek().kind == Tok::Ident) {
                Next();
                Pos p = Cur().pos;  // errors point at the member name
                auto m = MakeExpr(EK::Member, p);
                m->text = Cur().upper;
                Next();
                m->lhs = std::move(e);
                if (AcceptSym("(")) {
                    m->parens = true;
                    ParseArgs(m->memberArgs);
                }
                e = Measured(std::move(m));
                continue;
            }
            if (IsSym("[")) {
                Pos p = Cur().pos;
                Next();
                auto c = MakeExpr(EK::CharIndex, p);
                c->lhs = std::move(e);
                c->rhs = ParseExpr();
                ExpectSym("]");
                e = Measured(std::move(c));
                continue;
            }
            break;
        }
        return e;
    }

    ExprPtr ParsePrimary() {
        const Token& t = Cur();
        if (t.kind == Tok::Number) {
            auto e = MakeExpr(EK::Number, t.pos);
            e->number = t.number;
            Next();
            return e;
        }
        if (t.kind == Tok::String) {
            auto e = MakeExpr(EK::String, t.pos);
            e->text = t.text;
            Next();
            return e;
        }
        if (IsSym("(")) {
            Next();
            // Grouping leaves no node: (x) and x give the same tree. The nesting still counts,
            // because ParseExpr adds a level for each parenthesis.
            ExprPtr e = ParseExpr();
            ExpectSym(")");
            return e;
        }
        if (t.kind == Tok::Ident && t.upper == "ADDRESSOF") {
            auto e = MakeExpr(EK::AddressOf, t.pos);
            Next();
            std::string name;
            Pos p;
            if (ExpectIdent(&name, &p, "a procedure name")) e->text = name;
            return e;
        }
        if (t.kind == Tok::Ident && !Reserved().count(t.upper)) {
            auto e = MakeExpr(EK::Name, t.pos);
            e->text = t.upper;
            Next();
            if (AcceptSym("(")) {
                // Array elements and function calls look alike in the source, so both become
                // EK::Call here. The name goes into text and lhs stays null, which
                // ParseAssignOrCall relies on.
                e->kind = EK::Call;
                e->parens = true;
                ParseArgs(e->args);
                return Measured(std::move(e));
            }
            return e;
        }
        Error(t.pos, "expected an expression" + Found());
        // The offending token is stepped over so that the caller makes progress, but a separator
        // or the end of the file is left in place for ParseBlock.
        if (!AtStatementEnd()) Next();
        return nullptr;
    }

    // Borrowed from the caller along with the diagnostics; both must live as long as the parser.
    const std::vector<Token>& t_;
    Diagnostics& diag_;
    size_t i_ = 0;
    // Starts as true so that the first line can carry a label too.
    bool lineStart_ = true;
    bool errorInStatement_ = false;
    bool stopped_ = false;  // a fault that ends the reading of the file
    // A count and not a flag, since one-line IFs nest and the end of an inner one must not switch
    // off the outer one.
    int inSingleLineIf_ = 0;
    std::vector<Token> pendingNext_;  // NEXT j, i: the names still to close
    int blockDepth_ = 0;
    int exprDepth_ = 0;
};

} // namespace

// The result points into the opcode table and is not to be freed; null means that the word is no
// simple statement. The name is compared as it stands, so upper must already be in upper case.
const StatementInfo* FindSimpleKeywordStatement(const std::string& upper) {
    for (const StatementInfo& s : kSubOpcodes)
        if (!IsSpecialSubOpcode(s.code) && SimpleLayout(s.layout) && upper == s.name) return &s;
    return nullptr;
}

// Returns the tree even after errors, so the caller has to ask diag whether it is complete.
Program Parse(const std::vector<Token>& tokens, Diagnostics& diag) {
    return Parser(tokens, diag).Run();
}

} // namespace tarnc
