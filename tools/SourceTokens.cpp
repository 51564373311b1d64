/*
 * Turns C++ text into a flat list of tokens without a real preprocessor: macros are not expanded
 * and conditions are not evaluated. Tokenize builds one Lexer and runs it once; its main loop
 * looks at the character under a shared cursor and hands over to a routine that moves the cursor
 * past what it consumes. Those routines also share the line counter, so one that crosses a newline
 * has to count it. Comments and directives leave no tokens, and of a conditional only the first
 * branch is read.
 */
#include "SourceTokens.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace source_tokens
{

namespace
{

bool IsIdentifierStart(char c)
{
    // The cast matters because the cctype functions are undefined for negative values, which a
    // plain char can hold for bytes above 127. The dollar sign is accepted as many compilers do.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool IsIdentifierPart(char c)
{
    return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Lexer
{
public:
    explicit Lexer(std::string_view sourceText) : source(sourceText) {}

    std::vector<Token> Run()
    {
        while (at < source.size())
        {
            const char c = source[at];
            if (c == '\n')
            {
                ++line;
                ++at;
                // Stays true through blanks and comments, so an indented # still opens a
                // directive, while one after a token on the same line is plain punctuation.
                lineStart = true;
            }
            else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
            {
                ++at;
            }
            else if (c == '\\' && Peek(1) == '\n')
            {
                at += 2;
                ++line;
            }
            else if (c == '/' && Peek(1) == '/')
            {
                SkipLineComment();
            }
            else if (c == '/' && Peek(1) == '*')
            {
                SkipBlockComment();
            }
            else if (c == '#' && lineStart)
            {
                ReadDirective();
            }
            else
            {
                lineStart = false;
                ReadToken();
            }
        }
        tokens.push_back(Token{TokenKind::End, std::string_view(), line});
        // A member is not moved implicitly on return, hence the explicit move. It gives up the
        // list, so a Lexer serves for one run.
        return std::move(tokens);
    }

private:
    // Past the end this yields a NUL, which matches none of the characters compared with it, so
    // callers need no bounds check of their own.
    char Peek(size_t ahead) const { return at + ahead < source.size() ? source[at + ahead] : '\0'; }

    // Stops on the newline without consuming it: Run still has to count it, and ReadLogicalLine
    // takes it as the end of the directive.
    void SkipLineComment()
    {
        // A comment line ends where the line ends, unless a backslash carries it on.
        while (at < source.size() && source[at] != '\n')
        {
            if (source[at] == '\\' && Peek(1) == '\n')
            {
                ++line;
                ++at;
            }
            ++at;
        }
    }

    void SkipBlockComment()
    {
        at += 2;
        while (at < source.size() && !(source[at] == '*' && Peek(1) == '/'))
        {
            if (source[at] == '\n')
                ++line;
            ++at;
        }
        // An unterminated comment leaves the cursor at the end of the text, and the clamp keeps it
        // there.
        at = std::min(source.size(), at + 2);
    }

    // The rest of the physical line and the lines a backslash continues, without comments.
    std::string ReadLogicalLine()
    {
        std::string text;
        while (at < source.size() && source[at] != '\n')
        {
            if (source[at] == '\\' && Peek(1) == '\n')
            {
                at += 2;
                ++line;
                text += ' ';
            }
            else if (source[at] == '/' && Peek(1) == '/')
            {
                SkipLineComment();
            }
            else if (source[at] == '/' && Peek(1) == '*')
            {
                SkipBlockComment();
                text += ' ';
            }
            else
            {
                text += source[at++];
            }
        }
        return text;
    }

    // Gives the word after the #, blanks between them allowed, so "#  ifdef X" gives "ifdef". A
    // lone # gives an empty name, which ReadDirective ignores.
    static std::string DirectiveName(const std::string& text)
    {
        size_t start = text.find_first_not_of(" \t#");
        if (start == std::string::npos)
            return std::string();
        size_t end = start;
        while (end < text.size() && IsIdentifierPart(text[end]))
            ++end;
        return text.substr(start, end - start);
    }

    // The first branch is read whatever its condition says, even for #if 0. Reaching #elif or
    // #else therefore means a branch has already been read, and the rest is skipped. With no
    // conditional open, a stray #else or #endif is ignored rather than swallowing the text after
    // it.
    void ReadDirective()
    {
        const std::string name = DirectiveName(ReadLogicalLine());
        if (name == "if" || name == "ifdef" || name == "ifndef")
            ++openConditionals;
        else if ((name == "elif" || name == "else") && openConditionals > 0)
            SkipToEndif();
        else if (name == "endif" && openConditionals > 0)
            --openConditionals;
    }

    // Past the #endif that closes the conditional whose later branch starts here.
    void SkipToEndif()
    {
        // Counts conditionals nested inside the skipped text. With #else, #if, #endif, #endif it
        // goes 0, 1, 0, and the second #endif is the one that closes the skipped branch.
        int depth = 0;
        while (at < source.size())
        {
            // at is on the newline ending the previous directive or skipped line.
            if (source[at] == '\n')
            {
                ++line;
                ++at;
            }
            const size_t first = source.find_first_not_of(" \t", at);
            if (first != std::string_view::npos && source[first] == '#')
            {
                at = first;
                const std::string name = DirectiveName(ReadLogicalLine());
                if (name == "if" || name == "ifdef" || name == "ifndef")
                {
                    ++depth;
                }
                else if (name == "endif")
                {
                    if (depth == 0)
                    {
                        // This #endif is consumed here and never reaches ReadDirective, so the
                        // count has to drop here.
                        --openConditionals;
                        return;
                    }
                    --depth;
                }
                continue;
            }
            while (at < source.size() && source[at] != '\n')
                ++at;
        }
    }

    void Push(TokenKind kind, std::string_view text, int tokenLine)
    {
        tokens.push_back(Token{kind, text, tokenLine});
    }

    void ReadToken()
    {
        const char c = source[at];
        // Taken before reading, since a raw string can span lines and its token carries the line
        // it starts on.
        const int tokenLine = line;
        if (IsIdentifierStart(c))
        {
            const size_t start = at;
            while (at < source.size() && IsIdentifierPart(source[at]))
                ++at;
            const std::string_view word = source.substr(start, at - start);
            const char next = at < source.size() ? source[at] : '\0';
            // A prefix counts only when a quote follows directly; otherwise a variable named L or
            // R stays an identifier. The cursor is already on the quote, so the prefix is dropped
            // from the token.
            const bool rawPrefix =
                word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            const bool stringPrefix = word == "u8" || word == "u" || word == "U" || word == "L";
            if (next == '"' && rawPrefix)
                ReadRawString(tokenLine);
            else if ((next == '"' || next == '\'') && stringPrefix)
                ReadQuoted(tokenLine);
            else
                Push(TokenKind::Identifier, word, tokenLine);
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))) != 0))
        {
            const size_t start = at;
            while (at < source.size())
            {
                const char d = source[at];
                // Taking the quote as a digit separator keeps 1'000 one number instead of opening
                // a character literal. A sign belongs to the number only right after an exponent
                // letter, so 1e+5 is one token and 1+5 is three.
                if (IsIdentifierPart(d) || d == '.' || d == '\'')
                    ++at;
                else if ((d == '+' || d == '-') &&
                         std::string_view("eEpP").find(source[at - 1]) != std::string_view::npos)
                    ++at;
                else
                    break;
            }
            Push(TokenKind::Number, source.substr(start, at - start), tokenLine);
            return;
        }
        if (c == '"' || c == '\'')
        {
            ReadQuoted(tokenLine);
            return;
        }
        // Only these two pairs are joined. Everything else comes out one character at a time, so
        // >> gives two > tokens, while the > of an arrow never stands alone.
        if ((c == ':' && Peek(1) == ':') || (c == '-' && Peek(1) == '>'))
        {
            Push(TokenKind::Punctuation, source.substr(at, 2), tokenLine);
            at += 2;
            return;
        }
        Push(TokenKind::Punctuation, source.substr(at, 1), tokenLine);
        ++at;
    }

    void ReadQuoted(int tokenLine)
    {
        const char quote = source[at++];
        // An escape takes two characters, so an escaped quote does not end the literal.
        while (at < source.size() && source[at] != quote && source[at] != '\n')
            at += source[at] == '\\' ? 2 : 1;
        ++at;
        // Only an empty pair of quotes is kept, so braces or names inside a literal cannot be
        // mistaken for code.
        Push(TokenKind::String, quote == '"' ? "\"\"" : "''", tokenLine);
    }

    // R"delimiter( ... )delimiter"
    void ReadRawString(int tokenLine)
    {
        const size_t open = source.find('(', at);
        if (open == std::string_view::npos)
        {
            at = source.size();
            return;
        }
        // Built by appending: GCC 12 sees a false overlap in the operator+ form at -O3.
        std::string closing = ")";
        // The cursor is on the opening quote, so the delimiter lies between it and the
        // parenthesis. For R"x(a)b)x" the closing text is )x" and the parenthesis after a does not
        // end the string.
        closing.append(source.substr(at + 1, open - at - 1));
        closing += '"';
        const size_t close = source.find(closing, open);
        // Without a closing mark the string runs to the end of the text.
        const size_t end = close == std::string_view::npos ? source.size() : close + closing.size();
        for (size_t i = at; i < end; ++i)
            line += source[i] == '\n' ? 1 : 0;
        at = end;
        Push(TokenKind::String, "\"\"", tokenLine);
    }

    // A view, not a copy: the text must stay alive while the Lexer runs.
    std::string_view source;
    size_t at = 0;
    int line = 1;
    bool lineStart = true;
    // Conditionals entered and not yet closed; the guards in ReadDirective keep it from going
    // below zero.
    int openConditionals = 0;
    std::vector<Token> tokens;
};

} // namespace

std::vector<Token> Tokenize(std::string_view source)
{
    return Lexer(source).Run();
}

} // namespace source_tokens
