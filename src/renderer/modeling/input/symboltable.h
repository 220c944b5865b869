#pragma once

#include "foundation/core/exceptions/stringexception.h"

#include <map>
#include <string>

namespace renderer
{

//
// The names of the entities of one scope (the scene or an assembly), each with the
// kind of entity it denotes. A name is unique across all the kinds of one table.
//

class SymbolTable
{
  public:
    enum SymbolID
    {
        SymbolNotFound = 0,
        SymbolAssembly,
        SymbolAssemblyInstance,
        SymbolBSDF,
        SymbolBSSRDF,
        SymbolCamera,
        SymbolColor,
        SymbolEDF,
        SymbolEnvironment,
        SymbolEnvironmentEDF,
        SymbolEnvironmentShader,
        SymbolMaterial,
        SymbolLight,
        SymbolObject,
        SymbolObjectInstance,
        SymbolShaderGroup,
        SymbolSurfaceShader,
        SymbolTexture,
        SymbolTextureInstance,
        SymbolVolume
    };

    // The message is "duplicate symbol: <name>", the string the name.
    struct ExceptionDuplicateSymbol
      : public foundation::StringException
    {
        explicit ExceptionDuplicateSymbol(const char* name)
          : foundation::StringException("duplicate symbol", name)
        {
        }
    };

    // Throws ExceptionDuplicateSymbol, leaving the table unchanged, when the name is
    // already in the table.
    void insert(const std::string& name, const SymbolID symbol_id);

    // SymbolNotFound for a name not in the table.
    SymbolID lookup(const std::string& name) const;

  private:
    std::map<std::string, SymbolID> m_symbols;
};


//
// SymbolTable class implementation.
//

inline void SymbolTable::insert(const std::string& name, const SymbolID symbol_id)
{
    if (!m_symbols.emplace(name, symbol_id).second)
        throw ExceptionDuplicateSymbol(name.c_str());
}

inline SymbolTable::SymbolID SymbolTable::lookup(const std::string& name) const
{
    const auto i = m_symbols.find(name);
    return i == m_symbols.end() ? SymbolNotFound : i->second;
}

}   // namespace renderer
