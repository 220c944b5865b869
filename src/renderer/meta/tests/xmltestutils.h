#pragma once

#include <map>
#include <string>
#include <vector>

namespace renderer {
namespace xml_test {

// An element of a parsed XML document, with the characters its attributes and text
// hold once the parser has resolved every reference.
struct XMLNode
{
    std::string                         m_name;
    std::map<std::string, std::string>  m_attributes;
    std::string                         m_text;         // of the direct text children, joined
    std::vector<XMLNode>                m_children;

    bool has_attribute(const std::string& name) const;

    // Empty when missing.
    std::string attribute(const std::string& name) const;

    // The elements of that name at any depth below this one, in document order.
    std::vector<const XMLNode*> find_all(const std::string& name) const;

    // The first element of that name whose attribute has that value, at any depth; null when none.
    const XMLNode* find(const std::string& name, const std::string& attribute_name, const std::string& value) const;

  private:
    void collect(const std::string& name, std::vector<const XMLNode*>& nodes) const;
};

// Parses a well-formed document without validating it; false with the parser's first
// message otherwise.
bool parse_xml_file(const std::string& filename, XMLNode& root, std::string& error);

}   // namespace xml_test
}   // namespace renderer
