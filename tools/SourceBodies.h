#pragma once

// The function bodies of the sources and the headers that declare them, read from the text alone
// (no compiler, a fraction of a second for the whole tree).
//
// A header gives its classes, structs and unions defined with a body (nested ones too, by their
// full name with the enclosing namespaces and classes), the functions it declares without a body
// at namespace scope (friend declarations included), and its extern variables. A source file
// (.cpp, or an .inl that only sources include) gives the definitions at namespace scope: a
// member's body, constructors, destructors and operators included, or a static data member
// written with its class (`YControl::GetFont() {`, `int YControl::count = 0;`, `= default`), and
// an unqualified function or variable of a named namespace that a header declares (the same
// name, namespace and parameter count). A qualifier is looked up from the namespace the
// definition stands in outwards, and in the namespaces its file names in `using namespace`.
//
// Left out, so that they cause no false failure: the insides of function bodies, lambdas and
// initializers; definitions of classes the source file defines itself; static functions and
// those of anonymous namespaces; qualifiers that are no class or namespace of the headers read
// (std, a macro's namespace); functions no header declares with that parameter count. Known
// limits: bodies a macro writes are not seen, and only the first branch of an #if is read.

#include "SourceTokens.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace source_bodies
{

// Where a name is declared: a header and the line of the declaration.
struct Declaration
{
    std::string file;
    int line = 0;
};

// A function declared without a body at namespace scope.
struct FunctionDeclaration
{
    Declaration where;
    int parameterCount = 0;
};

// What the headers define and declare, each by its full name ("corvale::YControl",
// "corvale::CompareSortIndex").
struct DeclarationIndex
{
    std::map<std::string, std::vector<Declaration>> classes;
    std::map<std::string, std::vector<FunctionDeclaration>> functions;
    std::map<std::string, std::vector<Declaration>> variables;
    std::set<std::string> namespaces;
};

// Adds what a header defines and declares.
void ReadHeader(const std::string& file, const std::vector<source_tokens::Token>& tokens,
                DeclarationIndex& index);

// A body of a source file and the headers that declare what it defines (more than one where a
// name is declared in several).
struct Body
{
    std::string file;
    int line = 0;
    // As the source writes it, without template arguments: "YControl::GetFont", "CompareSortIndex".
    std::string name;
    std::set<std::string> declaredIn;
};

// The bodies of a source file that a header of the index declares.
std::vector<Body> FindBodies(const std::string& file, const std::vector<source_tokens::Token>& tokens,
                             const DeclarationIndex& index);

} // namespace source_bodies
