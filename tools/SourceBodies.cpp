/*
 * Parses C++ token lists just far enough to find declarations, then links the definitions in a
 * source file to the headers that declare them. Walker keeps a stack of open scopes and hands each
 * Entity to a visitor as soon as it is read. ReadHeader's visitor adds the entities to a
 * DeclarationIndex, while FindBodies' visitor stores them in a BodyFinder, which resolves them
 * once the walk is over. The index must already hold the headers of interest when FindBodies runs,
 * since names are looked up in it as it stands. Matching is by full name, plus the number of
 * parameters for free functions; types are not compared.
 */
#include "SourceBodies.h"

#include <cctype>
#include <functional>
#include <utility>

namespace source_bodies
{

namespace
{

using source_tokens::Token;
using source_tokens::TokenKind;

// The name an unnamed class takes in full names: nothing can be written with it.
constexpr const char* kUnnamedClass = "(unnamed)";

enum class EntityKind
{
    // Handed on only for a class with a body; a forward declaration produces no entity.
    Class,
    // Carries an empty name: the full name is in Entity::namespaces, since the scope is already
    // open when it is handed on.
    Namespace,
    UsingNamespace,
    // Ends in ';' or in an '=' that is not followed by default or delete, so a pure virtual "= 0"
    // counts as a declaration.
    FunctionDeclaration,
    // Has a body, or ends in "= default" or "= delete".
    FunctionDefinition,
    VariableDeclaration, // without an initializer: a definition unless extern
    VariableDefinition,
};

// A class, namespace, function or variable the walker met, with its scope.
struct Entity
{
    EntityKind kind = EntityKind::Class;
    // As written: ["YControl", "GetFont"].
    std::vector<std::string> name;
    // For a function or variable, the line where its name starts, not where the declaration does:
    // a return type on the line above does not count.
    int line = 0;
    // Set for functions; stays 0 for the other kinds.
    int parameterCount = 0;
    bool isStatic = false;
    bool isExtern = false;
    bool isFriend = false;
    // The enclosing named namespaces, outermost first.
    std::vector<std::string> namespaces;
    // The enclosing namespaces and classes (an anonymous namespace adds no name).
    std::vector<std::string> path;
    // True when the innermost scope is a class, so it also holds for a friend function declared
    // there.
    bool inClass = false;
    bool inAnonymousNamespace = false;
};

// Joins the first count parts with "::"; a count beyond the end is cut to the size. {"a", "b"}
// gives "" for 0, "a" for 1 and "a::b" for 2 or more.
std::string Join(const std::vector<std::string>& parts, size_t count)
{
    std::string joined;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        joined += (i == 0 ? "" : "::") + parts[i];
    return joined;
}

std::string Join(const std::vector<std::string>& parts)
{
    return Join(parts, parts.size());
}

// Takes the first list by value, so the caller's scope path stays as it was while the copy grows.
std::vector<std::string> Concatenate(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A name in capitals, digits and underscores (CORVALE_DRAWER_DISPATCH): a macro, as the tree names
// them.
bool IsMacroName(std::string_view word)
{
    // Names of one or two letters, such as a template parameter T, do not count as macros.
    if (word.size() < 3)
        return false;
    bool letter = false;
    for (const char c : word)
    {
        if (std::isupper(static_cast<unsigned char>(c)) != 0)
            letter = true;
        else if (c != '_' && std::isdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    }
    // At least one capital is needed, so a name of underscores and digits alone is no macro.
    return letter;
}

// Words that a parenthesis may follow in a declaration without making it a function's.
bool IsNoDeclarator(const std::vector<std::string>& name)
{
    static const std::set<std::string> kWords = {
        "decltype",         "sizeof",     "alignof",      "noexcept",   "alignas",       "__attribute__",
        "__declspec",       "requires",   "throw",        "typeid",     "static_assert", "static_cast",
        "reinterpret_cast", "const_cast", "dynamic_cast", "__typeof__", "typeof"};
    return name.size() == 1 && kWords.count(name[0]) > 0;
}

// Reads the scopes and declarations of a token list and hands each class, namespace, function
// and variable it meets to a visitor. Function bodies, initializers and enum bodies are skipped.
class Walker
{
public:
    // Keeps a reference to the tokens, so they must outlive the walker. The list must not be empty
    // and must close with an End token: the loops stop on it.
    Walker(const std::vector<Token>& sourceTokens, std::function<void(const Entity&)> entityVisitor)
        : tokens(sourceTokens), visit(std::move(entityVisitor))
    {
    }

    // Reads the whole list as one file-level scope, where a stray '}' does not end the reading.
    void Run()
    {
        size_t i = 0;
        ParseScope(i, false);
    }

private:
    enum class ScopeKind
    {
        Namespace,
        Class,
    };

    // One opened brace level. "namespace a::b {" makes a single scope with two names, so one pop
    // closes both.
    struct Scope
    {
        ScopeKind kind = ScopeKind::Namespace;
        std::vector<std::string> names;
        bool anonymous = false;
    };

    struct Flags
    {
        bool isFriend = false;
        bool isExtern = false;
    };

    // An index past the end gives the last token, so lookahead such as i + 2 needs no bounds check
    // of its own.
    const Token& At(size_t i) const { return i < tokens.size() ? tokens[i] : tokens.back(); }
    // A string token matches nothing, so a literal can't be taken for a bracket or a keyword.
    bool Is(size_t i, const char* text) const
    {
        return At(i).kind != TokenKind::String && At(i).text == text;
    }
    bool IsEnd(size_t i) const { return At(i).kind == TokenKind::End; }
    bool IsIdentifier(size_t i) const { return At(i).kind == TokenKind::Identifier; }
    std::string Text(size_t i) const { return std::string(At(i).text); }

    // From an opening bracket to past its closing one.
    void SkipBalanced(size_t& i) const
    {
        // The index must be on an opening bracket. Only brackets of that kind are counted: in "(a,
        // (b))" the depth goes 1, 2, 1, 0 and the index ends after the last ')'. Without a closing
        // bracket it ends on the End token.
        const std::string_view open = At(i).text;
        const std::string_view close = open == "(" ? ")" : open == "[" ? "]" : "}";
        int depth = 0;
        for (; !IsEnd(i); ++i)
        {
            if (At(i).kind == TokenKind::String)
                continue;
            if (At(i).text == open)
                ++depth;
            else if (At(i).text == close && --depth == 0)
            {
                ++i;
                return;
            }
        }
    }

    // From "<" to past its ">"; stops before a ';', '{' or '}' that no bracket inside holds.
    void SkipAngles(size_t& i) const
    {
        // Counts nested angles, while round and square brackets are skipped whole, so that a
        // comparison inside them changes nothing: in "<(x > y)>" the depth is 1 until the last
        // '>'. An unmatched ')' also stops it, which keeps a misread '<' from running out of a
        // parameter list.
        int depth = 0;
        while (!IsEnd(i))
        {
            if (Is(i, "(") || Is(i, "["))
            {
                SkipBalanced(i);
                continue;
            }
            if (Is(i, ";") || Is(i, "{") || Is(i, "}") || Is(i, ")"))
                return;
            if (Is(i, "<"))
                ++depth;
            else if (Is(i, ">") && --depth == 0)
            {
                ++i;
                return;
            }
            ++i;
        }
    }

    // Past the ';' that ends the statement, brackets skipped; stops before an unmatched '}'.
    void SkipStatement(size_t& i) const
    {
        // An unmatched closing bracket is left for the caller, because the enclosing ParseScope
        // needs to see its own '}' to return.
        while (!IsEnd(i))
        {
            if (Is(i, ";"))
            {
                ++i;
                return;
            }
            if (Is(i, "}") || Is(i, ")") || Is(i, "]"))
                return;
            if (Is(i, "(") || Is(i, "[") || Is(i, "{"))
                SkipBalanced(i);
            else
                ++i;
        }
    }

    // Reads statements until the scope ends. With untilBrace the closing '}' is consumed and ends
    // the scope; without it, a '}' is stepped over and reading goes on. The caller pushes and pops
    // the scope entry around this call.
    void ParseScope(size_t& i, bool untilBrace)
    {
        while (!IsEnd(i))
        {
            if (Is(i, "}"))
            {
                ++i;
                if (untilBrace)
                    return;
                continue;
            }
            if (Is(i, ";") || Is(i, ")") || Is(i, "]"))
            {
                ++i;
                continue;
            }
            // The start is kept to check for progress: if the statement reader consumes nothing,
            // one token is stepped over, as the loop would otherwise never end.
            const size_t start = i;
            ParseStatement(i);
            if (i == start)
                ++i;
        }
    }

    // First strips what may stand before a declaration, one prefix per round, and remembers friend
    // and extern in the flags. What is left is then tried as a class, an enum and, last, a
    // function or variable. Prefixes may be combined: "template <class T> friend void f(T);" takes
    // two rounds before the declaration is read.
    void ParseStatement(size_t& i)
    {
        Flags flags;
        while (true)
        {
            if (Is(i, "template"))
            {
                if (!Is(i + 1, "<"))
                {
                    SkipStatement(i); // an explicit instantiation
                    return;
                }
                ++i;
                // The parameter list is dropped and the loop goes on, so a template is recorded
                // like a plain class or function.
                SkipAngles(i);
            }
            else if (Is(i, "[") && Is(i + 1, "["))
            {
                SkipBalanced(i);
            }
            else if ((Is(i, "__attribute__") || Is(i, "alignas") || Is(i, "__declspec")) && Is(i + 1, "("))
            {
                ++i;
                SkipBalanced(i);
            }
            else if (IsIdentifier(i) && IsMacroName(At(i).text) && Is(i + 1, "("))
            {
                // A macro written as a statement of its own.
                ++i;
                // No return here: a declaration that follows the macro without a ';' is still read
                // in the next round.
                SkipBalanced(i);
            }
            else if (Is(i, "extern") && At(i + 1).kind == TokenKind::String)
            {
                if (Is(i + 2, "{"))
                {
                    // A linkage block stays in its scope.
                    i += 3;
                    // No scope is pushed, so names inside the block keep the path of the scope
                    // around it.
                    ParseScope(i, true);
                    return;
                }
                i += 2;
                // As in the language, a variable in 'extern "C" int x;' is only declared, whereas
                // one inside a linkage block needs its own extern for that.
                flags.isExtern = true;
            }
            else if (Is(i, "inline") && Is(i + 1, "namespace"))
            {
                // Steps to the namespace keyword, which the next round handles. The inline
                // namespace's name stays part of the full names.
                ++i;
            }
            else if (Is(i, "namespace"))
            {
                ParseNamespace(i);
                return;
            }
            else if (Is(i, "using"))
            {
                if (Is(i + 1, "namespace"))
                {
                    // The name is read with an index of its own; the statement is then skipped
                    // from its start. Directives within function bodies don't get here, since
                    // bodies are skipped.
                    size_t j = i + 2;
                    Emit(EntityKind::UsingNamespace, ParseName(j, false), At(i).line);
                }
                SkipStatement(i);
                return;
            }
            else if (Is(i, "typedef") || Is(i, "static_assert") || Is(i, "concept"))
            {
                SkipStatement(i);
                return;
            }
            else if ((Is(i, "public") || Is(i, "protected") || Is(i, "private")) && Is(i + 1, ":"))
            {
                i += 2;
                return;
            }
            else if (Is(i, "friend"))
            {
                // Only sets the flag. "friend class X;" then goes through ParseClass as a forward
                // declaration, and a friend function goes on to ParseDeclaration.
                flags.isFriend = true;
                ++i;
            }
            else
            {
                break;
            }
        }
        // When ParseClass returns false it has not moved the index, so ParseDeclaration reads the
        // same tokens again from the class key.
        if ((Is(i, "class") || Is(i, "struct") || Is(i, "union")) && ParseClass(i))
            return;
        if (Is(i, "enum"))
        {
            ParseEnum(i);
            return;
        }
        ParseDeclaration(i, flags);
    }

    void ParseNamespace(size_t& i)
    {
        ++i;
        std::vector<std::string> names;
        while (IsIdentifier(i))
        {
            if (!Is(i, "inline"))
                names.push_back(Text(i));
            ++i;
            if (!Is(i, "::"))
                break;
            ++i;
        }
        while (Is(i, "[") && Is(i + 1, "["))
            SkipBalanced(i);
        // Anything but a body here opens no scope.
        if (!Is(i, "{"))
        {
            SkipStatement(i); // an alias
            return;
        }
        ++i;
        // Pushed before the entity is handed on, so that its namespaces include the new names. An
        // anonymous namespace adds no name but marks what is declared inside it.
        scopes.push_back(Scope{ScopeKind::Namespace, names, names.empty()});
        if (!names.empty())
            Emit(EntityKind::Namespace, {}, At(i).line);
        ParseScope(i, true);
        scopes.pop_back();
    }

    // A class head and body, or a forward declaration; false (nothing read) when the class key
    // starts some other declaration ("struct tm* Now();").
    bool ParseClass(size_t& i)
    {
        // Works on a copy of the index and stores it back only on success, as the caller relies on
        // an unmoved index after false.
        size_t j = i + 1;
        while ((Is(j, "[") && Is(j + 1, "[")) ||
               ((Is(j, "alignas") || Is(j, "__attribute__")) && Is(j + 1, "(")))
        {
            if (!Is(j, "["))
                ++j;
            SkipBalanced(j);
        }
        const int line = At(j).line;
        std::vector<std::string> name = ParseName(j, false);
        if (!name.empty() && IsIdentifier(j) && !Is(j, "final"))
        {
            // A macro before the name, or a variable of an elaborated type ("struct stat info;").
            size_t k = j;
            // Two names in a row make a class head only if a body, a base list or final follows.
            // "class SOME_API Widget : public Base {" gives Widget, while "struct stat info;" is
            // turned down.
            std::vector<std::string> second = ParseName(k, false);
            if (second.empty() || !(Is(k, "{") || Is(k, ":") || Is(k, "final")))
                return false;
            name = second;
            j = k;
        }
        if (Is(j, "final"))
            ++j;
        if (Is(j, ":"))
        {
            while (!IsEnd(j) && !Is(j, "{"))
            {
                // A ';' before any '{' means the ':' did not start a base list: "struct Bits b :
                // 3;" is a bit-field and goes back to be read as a variable.
                if (Is(j, ";") || Is(j, "}"))
                    return false;
                if (Is(j, "("))
                    SkipBalanced(j);
                else if (Is(j, "<"))
                    SkipAngles(j);
                else
                    ++j;
            }
        }
        if (Is(j, ";") && !name.empty())
        {
            // Consumed without an entity, so a header that only forward-declares a class is not
            // listed as declaring it.
            i = j + 1;
            return true;
        }
        if (!Is(j, "{"))
            return false;
        // Handed on before its scope is pushed: the path then holds just the enclosing scopes, and
        // the full name is the path followed by the name. Pushing first would put the class name
        // in twice.
        Emit(EntityKind::Class, name, line);
        ++j;
        // The placeholder keeps members of an unnamed class from getting the same path as names in
        // the scope around it.
        scopes.push_back(
            Scope{ScopeKind::Class, name.empty() ? std::vector<std::string>{kUnnamedClass} : name, false});
        ParseScope(j, true);
        scopes.pop_back();
        i = j;
        // The declarators of a variable of the class ("} kTable[] = {...};").
        if (Is(i, ";"))
            ++i;
        else
            SkipStatement(i);
        return true;
    }

    // Hands nothing on. The enumerators are skipped with their braces, so they can't be read as
    // declarations.
    void ParseEnum(size_t& i)
    {
        while (!IsEnd(i) && !Is(i, "{") && !Is(i, ";") && !Is(i, "}"))
        {
            if (Is(i, "("))
                SkipBalanced(i);
            else
                ++i;
        }
        if (Is(i, "{"))
            SkipBalanced(i);
        SkipStatement(i);
    }

    // A name as written, its qualifiers and template arguments left out of each part: "A<T>::f"
    // -> ["A", "f"], "YControl::~YControl" -> ["YControl", "~YControl"], "X::operator==" ->
    // ["X", "operator=="].
    std::vector<std::string> ParseName(size_t& i, bool allowOperator) const
    {
        std::vector<std::string> parts;
        // A leading "::" is dropped, so "::a::f" and "a::f" give the same parts.
        if (Is(i, "::"))
            ++i;
        while (true)
        {
            if (Is(i, "~") && IsIdentifier(i + 1))
            {
                parts.push_back(std::string(1, '~').append(Text(i + 1)));
                i += 2;
            }
            else if (allowOperator && Is(i, "operator"))
            {
                parts.push_back(ParseOperatorName(i));
            }
            else if (IsIdentifier(i) && !Is(i, "operator"))
            {
                parts.push_back(Text(i));
                ++i;
                if (Is(i, "<"))
                    SkipAngles(i);
            }
            else
            {
                break;
            }
            // The "::" is consumed only if another name part follows. In "int X::*member" the name
            // ends after X and the index stays on the "::".
            if (Is(i, "::") && (IsIdentifier(i + 1) || Is(i + 1, "~")))
            {
                ++i;
                continue;
            }
            break;
        }
        return parts;
    }

    // Starts on the word operator and ends before the parameter list, so that the '(' found there
    // marks a function for ParseDeclaration.
    std::string ParseOperatorName(size_t& i) const
    {
        ++i;
        // Tested first because '(' otherwise means the start of the parameters: "operator()(int)"
        // gives "operator()" and leaves "(int)" to be counted.
        if ((Is(i, "(") && Is(i + 1, ")")) || (Is(i, "[") && Is(i + 1, "]")))
        {
            i += 2;
            return "operator" + Text(i - 2) + Text(i - 1);
        }
        if (Is(i, "new") || Is(i, "delete"))
        {
            std::string name = "operator " + Text(i);
            ++i;
            if (Is(i, "[") && Is(i + 1, "]"))
            {
                name += "[]";
                i += 2;
            }
            return name;
        }
        if (At(i).kind == TokenKind::String)
        {
            ++i;
            std::string name = "operator\"\"";
            if (IsIdentifier(i))
                name += Text(i++);
            return name;
        }
        std::string name = "operator";
        if (At(i).kind == TokenKind::Punctuation)
        {
            // Punctuation is joined up to the '(', so the name comes out the same whether the
            // symbol is one token or several.
            while (At(i).kind == TokenKind::Punctuation && !Is(i, "(") && !IsEnd(i))
                name += Text(i++);
            return name;
        }
        // A conversion: "operator bool", "operator const char*".
        while (!IsEnd(i) && !Is(i, "(") && !Is(i, ";") && !Is(i, "{"))
        {
            if (Is(i, "<"))
            {
                SkipAngles(i);
                name += "<>";
                continue;
            }
            // A space goes before each word but not before punctuation: "operator const char*" is
            // built as "operator", " const", " char", "*".
            if (IsIdentifier(i))
                name += ' ';
            name += Text(i);
            ++i;
        }
        return name;
    }

    // The parameters between two indexes: the commas outside brackets and template arguments.
    int CountParameters(size_t begin, size_t end) const
    {
        // The range excludes the parentheses themselves. Both "()" and "(void)" count as 0;
        // otherwise the count is one more than the separating commas.
        if (begin >= end || (end - begin == 1 && Is(begin, "void")))
            return 0;
        int count = 1;
        int angles = 0;
        bool inDefault = false;
        for (size_t i = begin; i < end;)
        {
            if (Is(i, "(") || Is(i, "[") || Is(i, "{"))
            {
                // Bracketed parts are skipped whole, so their commas don't count. "int a,
                // std::map<int, int> b = {1, 2}" gives 2: the comma after a counts, the one in the
                // map is at angle depth 1 and the one in the braces is skipped.
                SkipBalanced(i);
                continue;
            }
            if (Is(i, ",") && angles == 0)
            {
                ++count;
                inDefault = false;
            }
            else if (Is(i, "=") && angles == 0)
            {
                // After '=' a '<' is taken as a comparison: in "bool b = x < 1, int c" the comma
                // still separates and the count is 2. The next such comma ends the default.
                inDefault = true;
            }
            else if (Is(i, "<") && !inDefault && i > begin && IsIdentifier(i - 1))
            {
                ++angles;
            }
            else if (Is(i, ">") && angles > 0)
            {
                --angles;
            }
            ++i;
        }
        return count;
    }

    // Past what may follow a function's parameters: qualifiers, a trailing return type and a
    // constructor's member initializers; stops at the body, the ';' or the '='.
    size_t SkipFunctionTail(size_t i) const
    {
        while (!IsEnd(i))
        {
            if (Is(i, "const") || Is(i, "volatile") || Is(i, "override") || Is(i, "final") || Is(i, "&") ||
                Is(i, "mutable"))
            {
                ++i;
            }
            else if (Is(i, "noexcept") || Is(i, "throw") || Is(i, "__attribute__"))
            {
                ++i;
                if (Is(i, "("))
                    SkipBalanced(i);
            }
            else if (Is(i, "[") && Is(i + 1, "["))
            {
                SkipBalanced(i);
            }
            else if (Is(i, "->") || Is(i, "requires"))
            {
                // The return type or constraint is read up to a '{', ';', '=' or '}', with
                // template arguments and parentheses skipped whole.
                ++i;
                while (!IsEnd(i) && !Is(i, "{") && !Is(i, ";") && !Is(i, "=") && !Is(i, "}"))
                {
                    if (Is(i, "<"))
                        SkipAngles(i);
                    else if (Is(i, "("))
                        SkipBalanced(i);
                    else
                        ++i;
                }
            }
            else if (Is(i, ":"))
            {
                // Member initializers: "name(...)" or "name{...}", each maybe a pack, by commas.
                ++i;
                // A brace right after a member's name is its initializer, not the body. In ":
                // a(1), b{2} { }" both initializers are skipped, no comma follows the second, and
                // the index returned is that of the body's '{'.
                while (!IsEnd(i))
                {
                    const size_t before = i;
                    ParseName(i, false);
                    if (Is(i, "(") || Is(i, "{"))
                        SkipBalanced(i);
                    while (Is(i, "."))
                        ++i;
                    // The check for progress lets a comma continue the list only after something
                    // was read before it.
                    if (Is(i, ",") && i != before)
                    {
                        ++i;
                        continue;
                    }
                    break;
                }
                return i;
            }
            else
            {
                return i;
            }
        }
        return i;
    }

    // Finds the declared name without knowing any types: each name read replaces the one before,
    // and the last one standing before '(', ';', '=' or '{' is taken. In "static int Count(int
    // a);" the names are static, int, Count; the '(' directly after Count makes it a function with
    // 1 parameter, and the ';' makes it a declaration.
    void ParseDeclaration(size_t& i, const Flags& flags)
    {
        Entity entity;
        entity.isFriend = flags.isFriend;
        entity.isExtern = flags.isExtern;
        std::vector<std::string> lastName;
        // The index just past the last name. A '(' makes a function only if it stands exactly
        // there.
        size_t lastNameEnd = 0;
        int lastNameLine = 0;
        bool isFunction = false;
        size_t j = i;
        const auto emit = [&](EntityKind kind)
        {
            // A function's name and line were fixed at its '('; a variable's are known only here,
            // at the end. If no name was read, nothing is handed on.
            entity.kind = kind;
            if (!isFunction)
            {
                entity.name = lastName;
                entity.line = lastNameLine;
            }
            if (!entity.name.empty())
                EmitEntity(entity);
        };
        while (!IsEnd(j))
        {
            if (Is(j, ";"))
            {
                emit(isFunction ? EntityKind::FunctionDeclaration : EntityKind::VariableDeclaration);
                i = j + 1;
                return;
            }
            if (Is(j, "}"))
            {
                // The '}' belongs to the enclosing scope and stays for ParseScope; the unfinished
                // declaration is dropped.
                i = j;
                return;
            }
            if (Is(j, "{"))
            {
                emit(isFunction ? EntityKind::FunctionDefinition : EntityKind::VariableDefinition);
                SkipBalanced(j);
                i = j;
                // A function ends with its body, so the next token starts a new statement. A
                // variable such as "int a{1};" still has its ';' to pass.
                if (!isFunction)
                    SkipStatement(i);
                return;
            }
            if (Is(j, "="))
            {
                // The word after '=' decides for a function: default and delete define it,
                // anything else, as in "= 0", leaves it a declaration.
                const bool defaulted = Is(j + 1, "default") || Is(j + 1, "delete");
                emit(!isFunction ? EntityKind::VariableDefinition
                     : defaulted ? EntityKind::FunctionDefinition
                                 : EntityKind::FunctionDeclaration);
                i = j;
                SkipStatement(i);
                return;
            }
            if (Is(j, "("))
            {
                if (!isFunction && lastNameEnd == j && !lastName.empty() && !IsNoDeclarator(lastName))
                {
                    isFunction = true;
                    entity.name = lastName;
                    entity.line = lastNameLine;
                    size_t close = j;
                    SkipBalanced(close);
                    // The bounds leave out the two parentheses: j is on the opening one and close
                    // is just past the closing one.
                    entity.parameterCount = CountParameters(j + 1, close - 1);
                    j = SkipFunctionTail(close);
                }
                else
                {
                    // Reached for "decltype(x) y;", where the parenthesis belongs to the type and
                    // the name is still to come.
                    SkipBalanced(j);
                }
                continue;
            }
            if (Is(j, "["))
            {
                // Skipped whole so that a name in an array bound can't replace the variable's:
                // "int values[kCount];" stays values.
                SkipBalanced(j);
                continue;
            }
            if (Is(j, "<"))
            {
                SkipAngles(j);
                continue;
            }
            if (!isFunction && (IsIdentifier(j) || Is(j, "::") || (Is(j, "~") && IsIdentifier(j + 1))))
            {
                if (Is(j, "static") || Is(j, "thread_local"))
                    entity.isStatic = entity.isStatic || Is(j, "static");
                // The prefix loop takes extern only before a string, so a plain "extern int x;" is
                // noticed here.
                if (Is(j, "extern"))
                    entity.isExtern = true;
                lastNameLine = At(j).line;
                const size_t before = j;
                lastName = ParseName(j, true);
                lastNameEnd = j;
                if (j == before)
                    ++j;
                continue;
            }
            ++j;
        }
        i = j;
    }

    // For entities without flags or parameters; the scope is filled in by EmitEntity.
    void Emit(EntityKind kind, std::vector<std::string> name, int line)
    {
        Entity entity;
        entity.kind = kind;
        entity.name = std::move(name);
        entity.line = line;
        EmitEntity(entity);
    }

    // Copies the scope from the stack as it is now, so it must run while the declaration's scopes
    // are still open. It appends to the entity's lists, so one entity goes through it once. A
    // method's class appears in the path but not in the namespaces.
    void EmitEntity(Entity& entity)
    {
        for (const Scope& scope : scopes)
        {
            if (scope.kind == ScopeKind::Namespace)
            {
                entity.namespaces.insert(entity.namespaces.end(), scope.names.begin(), scope.names.end());
                entity.inAnonymousNamespace = entity.inAnonymousNamespace || scope.anonymous;
            }
            entity.path.insert(entity.path.end(), scope.names.begin(), scope.names.end());
        }
        entity.inClass = !scopes.empty() && scopes.back().kind == ScopeKind::Class;
        visit(entity);
    }

    const std::vector<Token>& tokens;
    std::function<void(const Entity&)> visit;
    // The open namespaces and classes, outermost first; pushed before a body is read and popped
    // right after it.
    std::vector<Scope> scopes;
};

} // namespace

// Adds to the index without clearing it, so that header after header can be read into the same
// one. A name found in several headers keeps an entry for each.
void ReadHeader(const std::string& file, const std::vector<Token>& tokens, DeclarationIndex& index)
{
    Walker(tokens,
           [&](const Entity& entity)
           {
               // Such a name is separate in each source file that includes the header, so no
               // definition elsewhere can belong to it.
               if (entity.inAnonymousNamespace)
                   return;
               const Declaration where{file, entity.line};
               switch (entity.kind)
               {
               case EntityKind::Class:
                   if (!entity.name.empty())
                       index.classes[Join(Concatenate(entity.path, entity.name))].push_back(where);
                   break;
               case EntityKind::Namespace:
                   // Adds the outer namespaces too: "a::b" enters "a" and "a::b", so either can be
                   // found as a qualifier.
                   for (size_t count = 1; count <= entity.namespaces.size(); ++count)
                       index.namespaces.insert(Join(entity.namespaces, count));
                   break;
               case EntityKind::FunctionDeclaration:
                   // A friend declares a function of the class's namespace.
                   if (entity.name.size() == 1 && !entity.isStatic && (!entity.inClass || entity.isFriend))
                       index.functions[Join(Concatenate(entity.namespaces, entity.name))].push_back(
                           FunctionDeclaration{where, entity.parameterCount});
                   break;
               case EntityKind::VariableDeclaration:
                   // Without extern a variable in a header is a definition itself, not the promise
                   // of one in a source file.
                   if (entity.name.size() == 1 && entity.isExtern && !entity.inClass)
                       index.variables[Join(Concatenate(entity.namespaces, entity.name))].push_back(where);
                   break;
               // Using directives and things the header defines itself are not indexed.
               default:
                   break;
               }
           })
        .Run();
}

namespace
{

// Resolves the definitions of one source file against the headers.
class BodyFinder
{
public:
    BodyFinder(std::string sourceFile, const DeclarationIndex& declarations)
        : file(std::move(sourceFile)), index(declarations)
    {
    }

    // Only sorts and copies during the walk, as the entity lives just for the visit. Functions
    // defined inside a class body are left out: their body is already where the class is.
    void Collect(const Entity& entity)
    {
        if (entity.kind == EntityKind::Class)
            localClasses.insert(Join(Concatenate(entity.path, entity.name)));
        else if (entity.kind == EntityKind::Namespace)
            localNamespaces.insert(Join(entity.namespaces));
        else if (entity.kind == EntityKind::UsingNamespace)
            usings.push_back(entity);
        else if (!entity.inClass && IsDefinition(entity))
            definitions.push_back(entity);
    }

    // Runs after the walk, when the local classes, namespaces and directives are complete. Using
    // directives are settled first, because qualified names are then looked up through them.
    std::vector<Body> Resolve()
    {
        std::vector<std::string> usedNamespaces;
        for (const Entity& directive : usings)
        {
            // A directive may name its namespace relative to where it stands: "using namespace b;"
            // inside a tries "a::b", then "b", and takes the first that is known. If none is
            // known, the directive is dropped.
            for (const std::string& prefix : LookupPrefixes(directive.namespaces))
            {
                const std::string candidate = Join(Concatenate(SplitName(prefix), directive.name));
                if (IsNamespace(candidate))
                {
                    usedNamespaces.push_back(candidate);
                    break;
                }
            }
        }
        std::vector<Body> bodies;
        for (const Entity& definition : definitions)
        {
            Body body{file, definition.line, Join(definition.name), {}};
            // A qualified name may belong to a class or a namespace. An unqualified one is looked
            // up only if it is in a named namespace and other files can see it, so one at global
            // scope gets no match.
            if (definition.name.size() > 1)
                ResolveQualified(definition, usedNamespaces, body);
            else if (!definition.isStatic && !definition.inAnonymousNamespace &&
                     !definition.namespaces.empty())
                AddFree(definition, Join(Concatenate(definition.namespaces, definition.name)), body);
            // A definition that no indexed header declares is left out of the result.
            if (!body.declaredIn.empty())
                bodies.push_back(body);
        }
        return bodies;
    }

private:
    // A variable without an initializer counts unless it is extern, which covers a static member's
    // "int Widget::count;".
    static bool IsDefinition(const Entity& entity)
    {
        return entity.kind == EntityKind::FunctionDefinition ||
               entity.kind == EntityKind::VariableDefinition ||
               (entity.kind == EntityKind::VariableDeclaration && !entity.isExtern);
    }

    static bool IsFunction(const Entity& entity) { return entity.kind == EntityKind::FunctionDefinition; }

    // The reverse of Join. An empty name gives no parts, not one empty part, so the global prefix
    // adds no leading "::".
    static std::vector<std::string> SplitName(const std::string& name)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        while (!name.empty())
        {
            const size_t end = name.find("::", start);
            // For "a::b" the first round takes "a" and moves the start to 3. The second finds no
            // "::", and the huge length that results makes substr take the rest, "b".
            parts.push_back(name.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return parts;
    }

    // The namespaces a name is looked up in, innermost first: "a::b", "a", "".
    static std::vector<std::string> LookupPrefixes(const std::vector<std::string>& namespaces)
    {
        // The count is lowered after the test, so the body sees size down to 0: for {"a", "b"} it
        // sees 2, 1, 0. Counting down to 0 with an unsigned index needs this form.
        std::vector<std::string> prefixes;
        for (size_t count = namespaces.size() + 1; count-- > 0;)
            prefixes.push_back(Join(namespaces, count));
        return prefixes;
    }

    bool IsNamespace(const std::string& name) const
    {
        return index.namespaces.count(name) > 0 || localNamespaces.count(name) > 0;
    }

    // Tries the qualifier in each enclosing namespace, then in the used ones, and stops at the
    // first match. For Widget::Draw in namespace a with c in use, the order is "a::Widget",
    // "Widget", "c::Widget". The definition's name must have at least two parts.
    void ResolveQualified(const Entity& definition, const std::vector<std::string>& usedNamespaces,
                          Body& body) const
    {
        const std::vector<std::string> qualifier(definition.name.begin(), definition.name.end() - 1);
        std::vector<std::string> prefixes = LookupPrefixes(definition.namespaces);
        prefixes.insert(prefixes.end(), usedNamespaces.begin(), usedNamespaces.end());
        for (const std::string& prefix : prefixes)
        {
            const std::string candidate = prefix.empty() ? Join(qualifier) : prefix + "::" + Join(qualifier);
            // A class defined in this source file hides a header's class of the same full name.
            // The body then keeps no header, and Resolve drops it.
            if (localClasses.count(candidate) > 0)
                return;
            const auto found = index.classes.find(candidate);
            if (found != index.classes.end())
            {
                // If several headers define a class of this name, all of them are listed; nothing
                // here tells them apart.
                for (const Declaration& declaration : found->second)
                    body.declaredIn.insert(declaration.file);
                return;
            }
            if (IsNamespace(candidate))
            {
                // The search ends here even if no header declares the name in that namespace;
                // outer ones are not tried.
                AddFree(definition, candidate + "::" + definition.name.back(), body);
                return;
            }
        }
    }

    // A function or variable of a namespace, where a header declares it (a function with as many
    // parameters).
    void AddFree(const Entity& definition, const std::string& fullName, Body& body) const
    {
        if (IsFunction(definition))
        {
            const auto found = index.functions.find(fullName);
            if (found == index.functions.end())
                return;
            for (const FunctionDeclaration& declaration : found->second)
            {
                // Overloads are told apart by their number of parameters alone: a definition with
                // two matches each header declaration with two, whatever the types.
                if (declaration.parameterCount == definition.parameterCount)
                    body.declaredIn.insert(declaration.where.file);
            }
            return;
        }
        const auto found = index.variables.find(fullName);
        if (found == index.variables.end())
            return;
        for (const Declaration& declaration : found->second)
            body.declaredIn.insert(declaration.file);
    }

    std::string file;
    // Held by reference, so the index must outlive the finder.
    const DeclarationIndex& index;
    // Full names of classes with a body in this file; checked before the index.
    std::set<std::string> localClasses;
    std::set<std::string> localNamespaces;
    std::vector<Entity> usings;
    std::vector<Entity> definitions;
};

} // namespace

// The finder and the walker live only for this call, and the bodies returned hold their own copies
// of the names.
std::vector<Body> FindBodies(const std::string& file, const std::vector<Token>& tokens,
                             const DeclarationIndex& index)
{
    BodyFinder finder(file, index);
    Walker(tokens, [&](const Entity& entity) { finder.Collect(entity); }).Run();
    return finder.Resolve();
}

} // namespace source_bodies
