#pragma once

// The tokens of a C++ source as the include-order check reads them: no comments, no string or
// character contents, no preprocessor lines; of each #if, #ifdef and #ifndef only the first branch
// is kept, so that a declaration written once per branch is read once and braces stay balanced.

#include <string_view>
#include <vector>

namespace source_tokens
{

enum class TokenKind
{
    Identifier, // keywords too
    Number,
    String,      // a string or character literal; its text is the quote only ("" or '')
    Punctuation, // one character, or "::" and "->"
    End,         // past the last token
};

// A token's text points into the source, which outlives the tokens.
struct Token
{
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int line = 0;
};

// The tokens of a source, ending in one End token.
std::vector<Token> Tokenize(std::string_view source);

} // namespace source_tokens
