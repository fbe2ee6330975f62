// Recursive-descent parser for the Jet statements the system writes.
#include "db/jet/jettranslate_ast.h"
#include "db/jet/jettranslate_lex.h"

#include <QSet>

#include <algorithm>

namespace db::jet {

namespace {

// Words that end an expression or a name list, so they are never taken as an alias without AS.
const QSet<QString>& clauseWords()
{
    // Kept in upper case: isName upper-cases the token before the lookup, so any spelling matches.
    // A [bracketed] name never goes through this set, so [From] can still serve as an alias.
    static const QSet<QString> words = {
        QStringLiteral("FROM"),
        QStringLiteral("WHERE"),
        QStringLiteral("INTO"),
        QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),
        QStringLiteral("UNION"),
        QStringLiteral("ON"),
        QStringLiteral("INNER"),
        QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),
        QStringLiteral("JOIN"),
        QStringLiteral("IN"),
        QStringLiteral("AS"),
        QStringLiteral("AND"),
        QStringLiteral("OR"),
        QStringLiteral("NOT"),
        QStringLiteral("SET"),
        QStringLiteral("VALUES"),
        QStringLiteral("SELECT"),
        QStringLiteral("BY"),
        QStringLiteral("IS"),
        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("CROSS"),
        QStringLiteral("FULL"),
        QStringLiteral("WITH"),
        QStringLiteral("XOR"),
        QStringLiteral("MOD"),
    };
    return words;
}

// Words that cannot start an operand (a column may otherwise carry any name, such as Desc or Date;
// On is Jet's True).
const QSet<QString>& nonOperandWords()
{
    // primary consults this set only after NULL, TRUE, FALSE, EXISTS and function calls are ruled
    // out; any word not listed, such as Date in "WHERE Date > 1", becomes a column reference.
    static const QSet<QString> words = {
        QStringLiteral("FROM"),
        QStringLiteral("WHERE"),
        QStringLiteral("INTO"),
        QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),
        QStringLiteral("UNION"),
        QStringLiteral("JOIN"),
        QStringLiteral("AS"),
        QStringLiteral("AND"),
        QStringLiteral("OR"),
        QStringLiteral("SET"),
        QStringLiteral("VALUES"),
        QStringLiteral("SELECT"),
        QStringLiteral("IS"),
        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("IN"),
        QStringLiteral("MOD"),
        QStringLiteral("XOR"),
    };
    return words;
}

// Each grammar rule is a method that consumes tokens from the cursor m_i onward and returns a
// finished node. Recursion is counted live through Nest, and each node's depth is filled in
// bottom-up as it is sealed, so both the stack and the built tree stay within kMaxNesting.
class Parser {
public:
    // The whole text is tokenized up front, so a lexing error throws before any parsing starts.
    // m_sql is only a reference, so the Parser must not outlive the string passed in; ParseJet
    // uses both within one call.
    Parser(const QString& sql) : m_sql(sql), m_toks(Tokenize(sql)) {}

    // Dispatches on the first word. Afterwards one optional ";" may follow and then only End, so
    // "SELECT 1; SELECT 2" fails with characters found after the end.
    Statement statement()
    {
        Statement st;
        const Token& t = peek();
        if (t.isWord("SELECT")) {
            st.kind = Statement::Select;
            st.select = selectStatement();
        } else if (t.isWord("INSERT")) {
            insert(st);
        } else if (t.isWord("UPDATE")) {
            update(st);
        } else if (t.isWord("DELETE")) {
            del(st);
        } else if (t.isWord("CREATE")) {
            create(st);
        } else if (t.isWord("DROP")) {
            drop(st);
        } else if (t.isWord("ALTER")) {
            alter(st);
        } else {
            fail(QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'SELECT', 'UPDATE', "
                                "'CREATE', 'DROP' or 'ALTER'"));
        }
        if (peek().isOp(";"))
            next();
        if (peek().kind != Tok::End)
            fail(QStringLiteral("Characters found after end of SQL statement"));
        return st;
    }

private:
    const QString& m_sql;
    QVector<Token> m_toks;
    int m_i = 0;
    // Counts methods being run now, unlike the depth fields, which measure the tree already built.
    int m_nesting = 0; // levels of recursion entered now

    // One level of recursion; a statement nested past the limit is refused before the stack is.
    struct Nest {
        Parser& p;
        // Grammar methods that can recurse create one on entry. With kMaxNesting at 100, the 101st
        // live level makes the count 101 and throws.
        explicit Nest(Parser& parser) : p(parser)
        {
            if (++p.m_nesting > kMaxNesting)
                p.tooComplex();
        }
        ~Nest() { --p.m_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };

    [[noreturn]] void tooComplex() const
    {
        throw DbError(QStringLiteral("Query is too complex: it nests more than %1 levels deep, in SQL statement: %2")
                          .arg(kMaxNesting)
                          .arg(m_sql),
                      m_sql);
    }
    // A depth of 100 passes; 101 throws the same error as deep recursion.
    int checked(int depth) const
    {
        if (depth > kMaxNesting)
            tooComplex();
        return depth;
    }
    // Notes how deep the finished node's tree is.
    ExprP seal(ExprP e) const
    {
        int d = e->sub ? e->sub->depth : 0;
        for (const ExprP& a : e->args)
            d = std::max(d, a->depth);
        e->depth = checked(d + 1);
        return e;
    }
    static int depthOf(const ExprP& e) { return e ? e->depth : 0; }
    // A select's depth is one more than its deepest item, source, condition, group, union part or
    // order term. selectCore seals the core, and selectStatement seals it again once unions and
    // ORDER BY are attached, so they are counted too.
    void sealSelect(Select& s) const
    {
        int d = 0;
        for (const SelectItem& it : s.items)
            d = std::max(d, depthOf(it.expr));
        for (const SourceP& src : s.from)
            d = std::max(d, src->depth);
        d = std::max({d, depthOf(s.where), depthOf(s.having)});
        for (const ExprP& g : s.groupBy)
            d = std::max(d, depthOf(g));
        for (const auto& u : s.unions)
            d = std::max(d, u.first->depth);
        for (const OrderItem& o : s.orderBy)
            d = std::max(d, depthOf(o.expr));
        s.depth = checked(d + 1);
    }

    // Looking past the end is clamped to the last token, End, so lookahead of two or three tokens
    // never reads out of range.
    const Token& peek(int ahead = 0) const
    {
        const int k = std::min(m_i + ahead, int(m_toks.size()) - 1);
        return m_toks[k];
    }
    // The cursor never moves past End, so repeated calls at the end keep returning it. The
    // returned reference stays valid because m_toks is not changed after construction.
    const Token& next()
    {
        const Token& t = m_toks[m_i];
        if (m_i < m_toks.size() - 1)
            ++m_i;
        return t;
    }

    // Quotes up to 20 characters of the original text, starting at the current token, to show
    // where the error is.
    [[noreturn]] void fail(const QString& what) const
    {
        const Token& t = peek();
        QString near = t.kind == Tok::End ? QStringLiteral("end of statement")
                                          : QStringLiteral("'%1'").arg(m_sql.mid(t.pos, 20).trimmed());
        throw DbError(QStringLiteral("Syntax error: %1 (near %2) in SQL statement: %3").arg(what, near, m_sql),
                      m_sql);
    }

    bool acceptWord(const char* w)
    {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptOp(const char* op)
    {
        if (peek().isOp(op)) {
            next();
            return true;
        }
        return false;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            fail(QStringLiteral("expected %1").arg(QLatin1String(w)));
    }
    void expectOp(const char* op)
    {
        if (!acceptOp(op))
            fail(QStringLiteral("expected '%1'").arg(QLatin1String(op)));
    }

    // Decides whether a token can be an alias written without AS: any bracketed name, or a plain
    // word that is not a clause word.
    bool isName(const Token& t) const
    {
        return t.kind == Tok::Bracket ||
               (t.kind == Tok::Ident && !clauseWords().contains(t.text.toUpper()));
    }
    // A table, column or alias name: a plain name or a [bracketed] one.
    QString name(const char* what)
    {
        const Token& t = peek();
        // Unlike isName, any plain word is taken here, keywords included, since the grammar
        // already expects a name: "AS Order" gives the alias Order.
        if (t.kind == Tok::Bracket || t.kind == Tok::Ident) {
            next();
            return t.text;
        }
        fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
    }
    QString stringLiteral(const char* what)
    {
        // File names after IN must be quoted strings.
        if (peek().kind != Tok::String)
            fail(QStringLiteral("expected %1 in quotes").arg(QLatin1String(what)));
        return next().text;
    }

    // ---------------------------------------------------------------- SELECT
    SelectP selectStatement()
    {
        // Counts one nesting level per query or subquery. Each UNION part is parsed by selectCore,
        // not selectStatement, so ORDER BY can only come after the last part and applies to the
        // whole statement.
        Nest nest(*this);
        SelectP s = selectCore();
        while (peek().isWord("UNION")) {
            next();
            const bool all = acceptWord("ALL");
            if (!peek().isWord("SELECT"))
                fail(QStringLiteral("expected SELECT after UNION"));
            SelectP u = selectCore();
            // The parts after the first hang on the first select's unions, each with true when
            // UNION ALL was written.
            s->unions.push_back({u, all});
        }
        if (peek().isWord("ORDER"))
            s->orderBy = orderBy();
        sealSelect(*s);
        return s;
    }

    SelectP selectCore()
    {
        expectWord("SELECT");
        auto s = std::make_shared<Select>();
        // DISTINCT, DISTINCTROW, ALL and TOP may come in any order and repeat; a later TOP
        // replaces an earlier one, and ALL changes nothing.
        for (;;) {
            if (acceptWord("DISTINCT")) {
                s->distinct = true;
            } else if (acceptWord("DISTINCTROW")) {
                s->distinctRow = true;
            } else if (acceptWord("ALL")) {
            } else if (peek().isWord("TOP")) {
                next();
                if (peek().kind != Tok::Number)
                    fail(QStringLiteral("expected a number after TOP"));
                bool ok = false;
                // A number token such as "1.5" or "1e3" fails toInt and is refused.
                s->top = next().text.toInt(&ok);
                if (!ok || s->top < 0)
                    fail(QStringLiteral("TOP needs a whole number"));
                if (peek().isWord("PERCENT"))
                    fail(QStringLiteral("TOP ... PERCENT is not supported"));
            } else {
                break;
            }
        }
        // At least one item is required; "SELECT FROM t" fails in expr.
        do {
            s->items.push_back(selectItem());
        } while (acceptOp(","));
        if (acceptWord("INTO")) {
            s->into = true;
            s->intoTable = name("table name");
            if (acceptWord("IN"))
                s->intoFile = stringLiteral("file name");
        }
        // FROM is optional, so "SELECT 1" is accepted with an empty source list.
        if (acceptWord("FROM"))
            s->from = fromList();
        if (acceptWord("WHERE"))
            s->where = expr();
        if (peek().isWord("GROUP")) {
            next();
            expectWord("BY");
            do {
                s->groupBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (acceptWord("HAVING"))
            s->having = expr();
        sealSelect(*s);
        return s;
    }

    SelectItem selectItem()
    {
        SelectItem item;
        if (acceptOp("*")) {
            item.star = true;
            return item;
        }
        // t.* (an alias after it is dropped: Jet ignores it)
        if ((peek().kind == Tok::Ident || peek().kind == Tok::Bracket) && peek(1).isOp(".") && peek(2).isOp("*")) {
            item.star = true;
            item.starQual = next().text;
            next();
            next();
            if (acceptWord("AS"))
                name("alias");
            return item;
        }
        // An alias follows either AS, which takes any name, or directly as a non-clause word: in
        // "SELECT a b FROM t" b aliases a, while FROM ends the list.
        item.expr = expr();
        if (acceptWord("AS"))
            item.alias = name("alias");
        else if (isName(peek()))
            item.alias = next().text;
        return item;
    }

    // ASC is the default and is not recorded.
    QVector<OrderItem> orderBy()
    {
        expectWord("ORDER");
        expectWord("BY");
        QVector<OrderItem> out;
        do {
            OrderItem o;
            o.expr = expr();
            if (acceptWord("DESC"))
                o.desc = true;
            else
                acceptWord("ASC");
            out.push_back(o);
        } while (acceptOp(","));
        return out;
    }

    // Comma-separated sources; each may be a chain of joins.
    QVector<SourceP> fromList()
    {
        QVector<SourceP> out;
        do {
            out.push_back(joinedSource());
        } while (acceptOp(","));
        return out;
    }

    // Joins build left to right: "a INNER JOIN b ON x LEFT JOIN c ON y" becomes Join(LEFT,
    // Join(INNER, a, b), c). INNER counts only when JOIN follows it; LEFT or RIGHT without JOIN
    // fails at expectWord, and a bare JOIN is refused.
    SourceP joinedSource()
    {
        Nest nest(*this);
        SourceP left = primarySource();
        for (;;) {
            QString kind;
            if (peek().isWord("INNER") && peek(1).isWord("JOIN")) {
                kind = QStringLiteral("INNER");
                next();
            } else if (peek().isWord("LEFT") || peek().isWord("RIGHT")) {
                kind = next().text.toUpper();
                acceptWord("OUTER");
            } else if (peek().isWord("JOIN")) {
                fail(QStringLiteral("JOIN needs INNER, LEFT or RIGHT"));
            } else {
                break;
            }
            expectWord("JOIN");
            auto j = std::make_shared<Source>();
            j->kind = Source::Join;
            j->join = kind;
            // The join's position is that of its right-hand source.
            j->pos = peek().pos;
            j->left = left;
            j->right = primarySource();
            expectWord("ON");
            j->on = expr();
            j->depth = checked(std::max({j->left->depth, j->right->depth, j->on->depth}) + 1);
            left = j;
        }
        return left;
    }

    // An opening bracket starts either a derived table, if SELECT follows, or a bracketed join.
    // The bracketed join is returned as its own node with parens set, not wrapped in a new one.
    SourceP primarySource()
    {
        auto s = std::make_shared<Source>();
        s->pos = peek().pos;
        if (peek().isOp("(")) {
            next();
            if (peek().isWord("SELECT")) {
                s->kind = Source::Sub;
                s->sub = selectStatement();
                expectOp(")");
                acceptWord("AS");
                // AS is optional, but a derived table must have an alias.
                if (!isName(peek()))
                    fail(QStringLiteral("a subquery in FROM needs an alias"));
                s->alias = next().text;
                s->depth = checked(s->sub->depth + 1);
                return s;
            }
            SourceP inner = joinedSource();
            expectOp(")");
            inner->parens = true;
            return inner;
        }
        if (peek().kind != Tok::Ident && peek().kind != Tok::Bracket)
            fail(QStringLiteral("expected a table name"));
        s->kind = Source::Table;
        s->name = next().text;
        // IN 'file' comes before the alias.
        if (acceptWord("IN"))
            s->inFile = stringLiteral("file name");
        if (acceptWord("AS"))
            s->alias = name("alias");
        else if (isName(peek()))
            s->alias = next().text;
        return s;
    }

    // ---------------------------------------------------------------- expressions
    ExprP make(EK kind, int pos)
    {
        auto e = std::make_shared<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    ExprP binary(const QString& op, ExprP l, ExprP r, int pos)
    {
        ExprP e = make(EK::Binary, pos);
        e->text = op;
        e->args = {l, r};
        return seal(e);
    }
    // l op r for an associative run (OR, AND, &, + and -): one flat node for the whole run.
    ExprP chain(const QString& op, ExprP l, ExprP r, int pos)
    {
        auto family = [](const QString& o) {
            return o == QLatin1String("-") ? QStringLiteral("+") : o;
        };
        // Extending in place keeps the node flat; its depth grows only when the new operand is
        // deeper than the run so far.
        if (l->kind == EK::Chain && family(l->ops.first()) == family(op)) {
            l->args.push_back(r);
            l->ops.push_back(op);
            l->depth = checked(std::max(l->depth, r->depth + 1));
            return l;
        }
        ExprP e = make(EK::Chain, pos);
        e->text = family(op);
        e->args = {l, r};
        e->ops = {op};
        return seal(e);
    }

    // The entry point for a whole expression, counting one nesting level each time, which covers
    // brackets, IN lists and function arguments.
    ExprP expr()
    {
        Nest nest(*this);
        return orExpr();
    }

    // OR and XOR share one level and read left to right; OR runs become a Chain, and XOR becomes a
    // Binary node. "a OR b XOR c OR d" gives Chain(OR: Binary(XOR: Chain(OR: a, b), c), d).
    ExprP orExpr()
    {
        ExprP l = andExpr();
        while (peek().isWord("OR") || peek().isWord("XOR")) {
            const Token& t = next();
            const QString op = t.text.toUpper();
            ExprP r = andExpr();
            l = op == QLatin1String("OR") ? chain(op, l, r, t.pos) : binary(op, l, r, t.pos);
        }
        return l;
    }
    ExprP andExpr()
    {
        ExprP l = notExpr();
        while (peek().isWord("AND")) {
            const int pos = next().pos;
            l = chain(QStringLiteral("AND"), l, notExpr(), pos);
        }
        return l;
    }
    // NOT binds looser than comparisons, so "NOT a = b" is NOT (a = b). Each NOT recurses and
    // counts a nesting level, so stacked NOTs are refused past the limit.
    ExprP notExpr()
    {
        if (peek().isWord("NOT")) {
            Nest nest(*this);
            ExprP e = make(EK::Unary, next().pos);
            e->text = QStringLiteral("NOT");
            e->args = {notExpr()};
            return seal(e);
        }
        return compare();
    }
    // At most one comparison is taken, and its operands are concat expressions. In "a = b = c" the
    // expression ends after b, and the remaining "= c" then fails where a caller expects something
    // else.
    ExprP compare()
    {
        ExprP l = concat();
        const Token& t = peek();
        const int pos = t.pos;
        if (t.kind == Tok::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") ||
                                  t.text == QLatin1String("<") || t.text == QLatin1String(">") ||
                                  t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
            const QString op = next().text;
            return binary(op, l, concat(), pos);
        }
        if (t.isWord("IS")) {
            next();
            ExprP e = make(EK::IsNull, pos);
            e->negated = acceptWord("NOT");
            expectWord("NULL");
            e->args = {l};
            return seal(e);
        }
        bool negated = false;
        // NOT is taken here only when BETWEEN, IN or LIKE follows it; otherwise it is left for the
        // caller.
        if (t.isWord("NOT") && (peek(1).isWord("BETWEEN") || peek(1).isWord("IN") || peek(1).isWord("LIKE"))) {
            next();
            negated = true;
        }
        if (acceptWord("BETWEEN")) {
            ExprP e = make(EK::Between, pos);
            e->negated = negated;
            // The bounds are read at concat level, so the AND between them is not taken as a
            // logical AND.
            ExprP lo = concat();
            expectWord("AND");
            e->args = {l, lo, concat()};
            return seal(e);
        }
        if (acceptWord("LIKE")) {
            ExprP e = make(EK::Like, pos);
            e->negated = negated;
            e->args = {l, concat()};
            return seal(e);
        }
        // IN needs a bracketed list of full expressions or a subquery; the tested operand is
        // args[0] in both cases.
        if (acceptWord("IN")) {
            expectOp("(");
            if (peek().isWord("SELECT")) {
                ExprP e = make(EK::InSelect, pos);
                e->negated = negated;
                e->sub = selectStatement();
                e->args = {l};
                expectOp(")");
                return seal(e);
            }
            ExprP e = make(EK::InList, pos);
            e->negated = negated;
            e->args = {l};
            do {
                e->args.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            return seal(e);
        }
        if (negated)
            fail(QStringLiteral("expected BETWEEN, IN or LIKE after NOT"));
        return l;
    }
    // & binds looser than + and -: "a & b + c" is a & (b + c).
    ExprP concat()
    {
        ExprP l = additive();
        while (peek().isOp("&")) {
            const int pos = next().pos;
            l = chain(QStringLiteral("&"), l, additive(), pos);
        }
        return l;
    }
    // From loosest to tightest the arithmetic levels are: &, then + and -, then MOD, then \, then
    // * and /, then a sign, then ^.
    ExprP additive()
    {
        ExprP l = modulo();
        while (peek().isOp("+") || peek().isOp("-")) {
            const Token& t = next();
            const QString op = t.text;
            ExprP r = modulo();
            l = chain(op, l, r, t.pos);
        }
        return l;
    }
    ExprP modulo()
    {
        ExprP l = intDiv();
        while (peek().isWord("MOD")) {
            const int pos = next().pos;
            l = binary(QStringLiteral("MOD"), l, intDiv(), pos);
        }
        return l;
    }
    ExprP intDiv()
    {
        ExprP l = multiplicative();
        while (peek().isOp("\\")) {
            const int pos = next().pos;
            l = binary(QStringLiteral("\\"), l, multiplicative(), pos);
        }
        return l;
    }
    ExprP multiplicative()
    {
        ExprP l = unary();
        while (peek().isOp("*") || peek().isOp("/")) {
            const Token& t = next();
            l = binary(t.text, l, unary(), t.pos);
        }
        return l;
    }
    // Signs nest, each counting a nesting level. Since ^ binds tighter, "-2^2" is -(2^2), which is
    // -4.
    ExprP unary()
    {
        if (peek().isOp("-") || peek().isOp("+")) {
            Nest nest(*this);
            const Token& t = next();
            ExprP e = make(EK::Unary, t.pos);
            e->text = t.text;
            e->args = {unary()};
            return seal(e);
        }
        return power();
    }
    // Runs of ^ read left to right: 2^3^2 is (2^3)^2, which is 64.
    ExprP power()
    {
        ExprP l = primary();
        while (peek().isOp("^")) {
            const int pos = next().pos;
            l = binary(QStringLiteral("^"), l, primary(), pos);
        }
        return l;
    }

    ExprP primary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Number: {
            next();
            ExprP e = make(EK::Number, t.pos);
            e->text = t.text;
            return e;
        }
        case Tok::String: {
            next();
            ExprP e = make(EK::String, t.pos);
            e->text = t.text;
            return e;
        }
        case Tok::Date: {
            next();
            // The date text is checked here. On failure the cursor steps back onto the date token,
            // so the error quotes it.
            const auto serial = JetDateLiteral(t.text);
            if (!serial) {
                --m_i;
                fail(QStringLiteral("Syntax error in date #%1#").arg(t.text));
            }
            ExprP e = make(EK::Date, t.pos);
            e->serial = *serial;
            e->text = t.text;
            return e;
        }
        case Tok::Param:
            next();
            return make(EK::Param, t.pos);
        case Tok::Op:
            if (t.text == QLatin1String("(")) {
                next();
                if (peek().isWord("SELECT")) {
                    ExprP e = make(EK::SubSelect, t.pos);
                    e->sub = selectStatement();
                    expectOp(")");
                    return seal(e);
                }
                ExprP e = make(EK::Paren, t.pos);
                e->args = {expr()};
                expectOp(")");
                return seal(e);
            }
            // fail never returns, so this case does not fall into the next.
            fail(QStringLiteral("expected an expression"));
        case Tok::Bracket:
            return columnRef();
        // The order of tests matters: NULL, TRUE and FALSE first, EXISTS only before "(", then any
        // other word before "(" is a function call. A word in nonOperandWords is refused, and
        // every other word is a column.
        case Tok::Ident: {
            const QString up = t.text.toUpper();
            if (up == QLatin1String("NULL")) {
                next();
                return make(EK::Null, t.pos);
            }
            if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                next();
                ExprP e = make(EK::Bool, t.pos);
                e->value = up == QLatin1String("TRUE");
                return e;
            }
            if (up == QLatin1String("EXISTS") && peek(1).isOp("(")) {
                next();
                next();
                if (!peek().isWord("SELECT"))
                    fail(QStringLiteral("expected SELECT after EXISTS ("));
                ExprP e = make(EK::Exists, t.pos);
                e->sub = selectStatement();
                expectOp(")");
                return seal(e);
            }
            // A word directly followed by "(" is always a function call, so a plain column name
            // cannot be followed by a bracket.
            if (peek(1).isOp("("))
                return functionCall();
            if (nonOperandWords().contains(up))
                fail(QStringLiteral("expected an expression"));
            return columnRef();
        }
        case Tok::End:
            fail(QStringLiteral("expected an expression"));
        }
        fail(QStringLiteral("expected an expression"));
    }

    // The name is stored in lower case. "(*)" sets star and allows nothing else inside; Count(*)
    // and an empty call such as Now() return unsealed and keep depth 1.
    ExprP functionCall()
    {
        const Token t = next();
        ExprP e = make(EK::Func, t.pos);
        e->text = t.text.toLower();
        expectOp("(");
        if (peek().isOp("*")) {
            next();
            e->star = true;
            expectOp(")");
            return e;
        }
        if (acceptOp(")"))
            return e;
        do {
            e->args.push_back(expr());
        } while (acceptOp(","));
        expectOp(")");
        return seal(e);
    }

    ExprP columnRef()
    {
        const Token t = next();
        ExprP e = make(EK::Column, t.pos);
        // A dot followed by a name makes the first token the qualifier; the lexer turns "!" into
        // ".", so "t!f" and "t.f" give the same node. A bracketed name holding dots, as in [a.b],
        // stays one name with dotted set.
        if (peek().isOp(".") && (peek(1).kind == Tok::Ident || peek(1).kind == Tok::Bracket)) {
            next();
            e->qual = t.text;
            e->name = next().text;
        } else {
            e->name = t.text;
            e->dotted = t.kind == Tok::Bracket && t.text.contains(QLatin1Char('.'));
        }
        return e;
    }

    // ---------------------------------------------------------------- INSERT / UPDATE / DELETE
    void insert(Statement& st)
    {
        // IN 'file' may follow the table name or the column list; the second place is read only
        // when the first was not used.
        expectWord("INSERT");
        expectWord("INTO");
        st.kind = Statement::Insert;
        st.tablePos = peek().pos;
        st.table = name("table name");
        if (acceptWord("IN"))
            st.inFile = stringLiteral("file name");
        if (acceptOp("(")) {
            do {
                st.columns << name("column name");
            } while (acceptOp(","));
            expectOp(")");
        }
        if (st.inFile.isEmpty() && acceptWord("IN"))
            st.inFile = stringLiteral("file name");
        if (acceptWord("VALUES")) {
            expectOp("(");
            do {
                st.values.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            // The count is checked only when a column list was written; each further row must
            // match the first row's count.
            if (!st.columns.isEmpty() && st.columns.size() != st.values.size())
                fail(QStringLiteral("Number of query values and destination fields are not the same"));
            // Further rows, each of as many values: several rows added by one statement.
            while (acceptOp(",")) {
                expectOp("(");
                QVector<ExprP> row;
                do {
                    row.push_back(expr());
                } while (acceptOp(","));
                expectOp(")");
                if (row.size() != st.values.size())
                    fail(QStringLiteral("Number of query values and destination fields are not the same"));
                st.moreValues.push_back(row);
            }
        } else if (peek().isWord("SELECT")) {
            st.select = selectStatement();
            // An INSERT ... SELECT whose SELECT has its own INTO is refused.
            if (st.select->into)
                fail(QStringLiteral("INTO is not allowed in INSERT ... SELECT"));
        } else {
            fail(QStringLiteral("expected VALUES or SELECT"));
        }
    }

    // The target goes through fromList, so UPDATE may name a chain of joins; each SET target is a
    // column reference, possibly qualified.
    void update(Statement& st)
    {
        expectWord("UPDATE");
        st.kind = Statement::Update;
        st.tablePos = peek().pos;
        st.sources = fromList();
        expectWord("SET");
        do {
            if (peek().kind != Tok::Ident && peek().kind != Tok::Bracket)
                fail(QStringLiteral("expected a column name after SET"));
            ExprP target = columnRef();
            expectOp("=");
            st.sets.push_back({target, expr()});
        } while (acceptOp(","));
        if (acceptWord("WHERE"))
            st.where = expr();
    }

    // Accepts "DELETE FROM t", "DELETE * FROM t" and "DELETE t.* FROM t"; the qualifier before
    // ".*" is read and dropped. st.table stays empty, since the table is held in sources.
    void del(Statement& st)
    {
        expectWord("DELETE");
        st.kind = Statement::Delete;
        if (!acceptOp("*")) {
            // DELETE t.* FROM t
            if ((peek().kind == Tok::Ident || peek().kind == Tok::Bracket) && peek(1).isOp(".") &&
                peek(2).isOp("*")) {
                next();
                next();
                next();
            }
        }
        expectWord("FROM");
        st.tablePos = peek().pos;
        st.sources = fromList();
        if (acceptWord("WHERE"))
            st.where = expr();
    }

    // ---------------------------------------------------------------- DDL
    void fieldType(FieldDef& f)
    {
        // "DOUBLE PRECISION" is read as DOUBLE. Only text and binary types keep a size, as
        // TEXT(50) sets 50. Other bracketed numbers are read and dropped, so COUNTER(1, 1) and
        // DECIMAL(18, 4) parse, but only their types count.
        const Token t = peek();
        if (t.kind != Tok::Ident)
            fail(QStringLiteral("expected a field type"));
        next();
        QString typeName = t.text;
        if (t.isWord("DOUBLE") && peek().isWord("PRECISION"))
            next();
        if (!JetTypeFromName(typeName, f)) {
            // The cursor steps back so the error quotes the type name.
            --m_i;
            fail(QStringLiteral("unknown field type '%1'").arg(typeName));
        }
        if (acceptOp("(")) {
            if (peek().kind != Tok::Number)
                fail(QStringLiteral("expected a size"));
            const int size = next().text.toInt();
            if (f.type == dbText || f.type == dbBinary)
                f.size = size;
            while (acceptOp(",")) { // COUNTER(seed, step), DECIMAL(p, s)
                if (peek().kind != Tok::Number)
                    fail(QStringLiteral("expected a number"));
                next();
            }
            expectOp(")");
        }
    }

    // A leading minus is allowed only before a number. A whole number is kept as a 64-bit integer,
    // otherwise a double: "-5" gives -5 and "2.5" gives 2.5. A minus before a string, date or word
    // makes the value fail.
    vb::Variant defaultValue()
    {
        bool negative = false;
        if (acceptOp("-"))
            negative = true;
        const Token t = next();
        switch (t.kind) {
        case Tok::Number: {
            bool ok = false;
            const qlonglong v = t.text.toLongLong(&ok);
            if (ok)
                return vb::Variant(int64_t(negative ? -v : v));
            const double d = t.text.toDouble(&ok);
            if (!ok)
                break;
            return vb::Variant(negative ? -d : d);
        }
        case Tok::String:
            if (!negative)
                return vb::Variant(t.text);
            break;
        case Tok::Date:
            if (const auto s = JetDateLiteral(t.text); s && !negative)
                return vb::Variant::fromDate(*s);
            break;
        case Tok::Ident:
            if (t.isWord("TRUE") && !negative)
                return vb::Variant(true);
            if (t.isWord("FALSE") && !negative)
                return vb::Variant(false);
            if (t.isWord("NULL") && !negative)
                return vb::Variant::null();
            break;
        default:
            break;
        }
        // The cursor steps back onto the bad token so the error points at it.
        --m_i;
        fail(QStringLiteral("expected a default value"));
    }

    // Modifiers may come in any order and repeat. Plain NULL and UNIQUE are read with nothing
    // recorded, while NOT NULL, whether bare or after CONSTRAINT name, sets required.
    FieldDef fieldDefinition()
    {
        FieldDef f;
        f.name = name("field name");
        fieldType(f);
        for (;;) {
            if (peek().isWord("NOT") && peek(1).isWord("NULL")) {
                next();
                next();
                f.required = true;
            } else if (acceptWord("NULL")) {
            } else if (acceptWord("DEFAULT")) {
                f.defaultValue = defaultValue();
            } else if (peek().isWord("PRIMARY")) {
                next();
                expectWord("KEY");
                f.primaryKey = true;
            } else if (acceptWord("UNIQUE")) {
            } else if (acceptWord("WITH")) {
                if (!acceptWord("COMPRESSION") && !acceptWord("COMP"))
                    fail(QStringLiteral("expected COMPRESSION"));
            } else if (acceptWord("CONSTRAINT")) {
                name("constraint name");
                if (peek().isWord("PRIMARY")) {
                    next();
                    expectWord("KEY");
                    f.primaryKey = true;
                } else if (!acceptWord("UNIQUE")) {
                    if (acceptWord("NOT")) {
                        expectWord("NULL");
                        f.required = true;
                    } else {
                        fail(QStringLiteral("expected PRIMARY KEY, UNIQUE or NOT NULL"));
                    }
                }
            } else {
                break;
            }
        }
        return f;
    }

    // ASC and DESC are read and dropped.
    QStringList parenNames()
    {
        QStringList out;
        expectOp("(");
        do {
            out << name("column name");
            if (!acceptWord("ASC"))
                acceptWord("DESC");
        } while (acceptOp(","));
        expectOp(")");
        return out;
    }

    // Index keys: columns, or CDate(column) for the date value of a text column.
    void indexKeys(IndexDef& ix)
    {
        expectOp("(");
        do {
            if (peek().isWord("CDATE") && peek(1).isOp("(")) {
                next();
                next();
                ix.columns << name("column name");
                ix.dateKeys << ix.columns.back();
                expectOp(")");
            } else {
                ix.columns << name("column name");
            }
            if (!acceptWord("ASC"))
                acceptWord("DESC");
        } while (acceptOp(","));
        expectOp(")");
    }

    // PRIMARY KEY marks fields matched by name without case, among fields defined before the
    // constraint, so "CONSTRAINT pk PRIMARY KEY (id)" must come after id's definition. UNIQUE
    // lists are read with nothing recorded.
    void tableConstraint(Statement& st)
    {
        expectWord("CONSTRAINT");
        name("constraint name");
        if (peek().isWord("PRIMARY")) {
            next();
            expectWord("KEY");
            const QStringList cols = parenNames();
            for (const QString& c : cols) {
                bool found = false;
                for (FieldDef& f : st.fields) {
                    if (f.name.compare(c, Qt::CaseInsensitive) == 0) {
                        f.primaryKey = true;
                        found = true;
                    }
                }
                if (!found)
                    fail(QStringLiteral("PRIMARY KEY names an unknown field '%1'").arg(c));
            }
        } else if (acceptWord("UNIQUE")) {
            parenNames();
        } else if (peek().isWord("FOREIGN")) {
            // Foreign keys are not enforced by the store; the clause is read and left.
            next();
            expectWord("KEY");
            parenNames();
            expectWord("REFERENCES");
            name("table name");
            if (peek().isOp("("))
                parenNames();
        } else {
            fail(QStringLiteral("expected PRIMARY KEY, UNIQUE or FOREIGN KEY"));
        }
    }

    // CREATE TABLE must define at least one field; a list of constraints alone is refused.
    void create(Statement& st)
    {
        expectWord("CREATE");
        if (acceptWord("TABLE")) {
            st.kind = Statement::CreateTable;
            st.tablePos = peek().pos;
            st.table = name("table name");
            expectOp("(");
            do {
                if (peek().isWord("CONSTRAINT"))
                    tableConstraint(st);
                else
                    st.fields.push_back(fieldDefinition());
            } while (acceptOp(","));
            expectOp(")");
            if (st.fields.isEmpty())
                fail(QStringLiteral("a table needs a field"));
            return;
        }
        const bool unique = acceptWord("UNIQUE");
        if (!acceptWord("INDEX"))
            fail(QStringLiteral("expected TABLE or INDEX"));
        st.kind = Statement::CreateIndex;
        st.index.unique = unique;
        st.index.name = name("index name");
        expectWord("ON");
        st.tablePos = peek().pos;
        st.table = name("table name");
        indexKeys(st.index);
        // A partial index: only the rows the condition (on the table's own columns) holds for.
        if (acceptWord("WHERE"))
            st.where = expr();
        if (acceptWord("WITH")) {
            do {
                // WITH PRIMARY also makes the index unique; DISALLOW NULL and IGNORE NULL are read
                // and dropped.
                if (acceptWord("PRIMARY")) {
                    st.index.primary = true;
                    st.index.unique = true;
                } else if (acceptWord("DISALLOW") || acceptWord("IGNORE")) {
                    expectWord("NULL");
                } else {
                    fail(QStringLiteral("expected PRIMARY, DISALLOW NULL or IGNORE NULL"));
                }
            } while ((peek().isWord("PRIMARY") || peek().isWord("DISALLOW") || peek().isWord("IGNORE")));
        }
    }

    // In DROP INDEX the table after ON is optional, and st.table stays empty without it.
    void drop(Statement& st)
    {
        expectWord("DROP");
        if (acceptWord("TABLE")) {
            st.kind = Statement::DropTable;
            st.tablePos = peek().pos;
            st.table = name("table name");
            return;
        }
        if (acceptWord("INDEX")) {
            st.kind = Statement::DropIndex;
            st.index.name = name("index name");
            if (acceptWord("ON")) {
                st.tablePos = peek().pos;
                st.table = name("table name");
            }
            return;
        }
        fail(QStringLiteral("expected TABLE or INDEX"));
    }

    // ADD takes one field definition and refuses ADD CONSTRAINT; DROP takes one column name.
    // COLUMN is optional in both.
    void alter(Statement& st)
    {
        expectWord("ALTER");
        expectWord("TABLE");
        st.tablePos = peek().pos;
        st.table = name("table name");
        if (acceptWord("ADD")) {
            acceptWord("COLUMN");
            if (peek().isWord("CONSTRAINT"))
                fail(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT is not supported"));
            st.kind = Statement::AlterAdd;
            st.fields.push_back(fieldDefinition());
            return;
        }
        if (acceptWord("DROP")) {
            acceptWord("COLUMN");
            st.kind = Statement::AlterDrop;
            st.column = name("column name");
            return;
        }
        fail(QStringLiteral("expected ADD or DROP"));
    }
};

} // namespace

// The Parser keeps only a reference to sql, which stays alive for this call.
Statement ParseJet(const QString& sql)
{
    Parser p(sql);
    return p.statement();
}

// counter is cleared first, so a reused FieldDef does not keep an earlier COUNTER flag. Text and
// binary types get a size of 255, which a written size overrides later, while other types leave
// size as it was. NUMBER, NUMERIC and DECIMAL map to double. An unknown name returns false with
// the type unchanged.
bool JetTypeFromName(const QString& typeName, FieldDef& f)
{
    const QString t = typeName.toUpper();
    f.counter = false;
    if (t == "TEXT" || t == "VARCHAR" || t == "CHAR" || t == "CHARACTER" || t == "STRING" ||
        t == "ALPHANUMERIC" || t == "NVARCHAR" || t == "NCHAR") {
        f.type = dbText;
        f.size = 255;
    } else if (t == "MEMO" || t == "LONGTEXT" || t == "LONGCHAR" || t == "NOTE" || t == "NTEXT") {
        f.type = dbMemo;
    } else if (t == "BYTE" || t == "TINYINT" || t == "INTEGER1") {
        f.type = dbByte;
    } else if (t == "SHORT" || t == "SMALLINT" || t == "INTEGER2") {
        f.type = dbInteger;
    } else if (t == "LONG" || t == "INTEGER" || t == "INT" || t == "INTEGER4") {
        f.type = dbLong;
    } else if (t == "COUNTER" || t == "AUTOINCREMENT" || t == "IDENTITY") {
        f.type = dbLong;
        f.counter = true;
    } else if (t == "SINGLE" || t == "REAL" || t == "FLOAT4" || t == "IEEESINGLE") {
        f.type = dbSingle;
    } else if (t == "DOUBLE" || t == "FLOAT" || t == "FLOAT8" || t == "IEEEDOUBLE" || t == "NUMBER" ||
               t == "NUMERIC" || t == "DECIMAL") {
        f.type = dbDouble;
    } else if (t == "CURRENCY" || t == "MONEY") {
        f.type = dbCurrency;
    } else if (t == "DATETIME" || t == "DATE" || t == "TIME" || t == "TIMESTAMP") {
        f.type = dbDate;
    } else if (t == "YESNO" || t == "BIT" || t == "LOGICAL" || t == "LOGICAL1" || t == "BOOLEAN") {
        f.type = dbBoolean;
    } else if (t == "BINARY" || t == "VARBINARY") {
        f.type = dbBinary;
        f.size = 255;
    } else if (t == "LONGBINARY" || t == "OLEOBJECT" || t == "GENERAL" || t == "IMAGE") {
        f.type = dbLongBinary;
    } else {
        return false;
    }
    return true;
}

} // namespace db::jet
