#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/xercesc.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace foundation
{

//
// A SAX2 content handler that hands each element to a handler of its own, made by the
// factory registered under the element's local name. The handlers form a stack that
// mirrors the open elements; a parent hears of each child before the child starts and
// after it ended, and takes from it what it built. Include only where XML is parsed.
//
// Elements without a factory get a handler that does nothing: their attributes and text
// are dropped, and the results of known elements inside them are lost.
//
// One content handler serves one parse on one thread.
//

template <typename ElementID>
class IElementHandler
  : public NonCopyable
{
  public:
    virtual ~IElementHandler() = default;

    virtual void start_element(const xercesc::Attributes& attrs) = 0;
    virtual void end_element() = 0;

    // A piece of the element's text; an element's text may come in several pieces.
    virtual void characters(const XMLCh* chars, const std::size_t length) = 0;

    // The child's handler before its start_element(), then after its end_element().
    virtual void start_child_element(const ElementID element, IElementHandler* handler) = 0;
    virtual void end_child_element(const ElementID element, IElementHandler* handler) = 0;
};

template <typename ElementID>
class ElementHandlerBase
  : public IElementHandler<ElementID>
{
  public:
    void start_element(const xercesc::Attributes& attrs) override {}
    void end_element() override {}
    void characters(const XMLCh* chars, const std::size_t length) override {}
    void start_child_element(const ElementID element, IElementHandler<ElementID>* handler) override {}
    void end_child_element(const ElementID element, IElementHandler<ElementID>* handler) override {}

    // The attribute's value as it stands (not trimmed), or the default when it is absent.
    static std::string get_value(
        const xercesc::Attributes&  attrs,
        const std::string&          name,
        const std::string&          default_value = std::string());
};

template <typename ElementID>
class IElementHandlerFactory
  : public NonCopyable
{
  public:
    virtual ~IElementHandlerFactory() = default;

    virtual std::unique_ptr<IElementHandler<ElementID>> create() = 0;
};

template <typename ElementID>
class SAX2ContentHandler
  : public xercesc::DefaultHandler
{
  public:
    typedef IElementHandler<ElementID> HandlerType;
    typedef IElementHandlerFactory<ElementID> FactoryType;

    SAX2ContentHandler();

    // Destroys the handlers still open, innermost first, then the factories.
    ~SAX2ContentHandler() override;

    // Registering a name again replaces its factory.
    void register_factory(
        const std::string&              name,
        const ElementID                 element,
        std::unique_ptr<FactoryType>    factory);

    void startElement(
        const XMLCh* const              uri,
        const XMLCh* const              localname,
        const XMLCh* const              qname,
        const xercesc::Attributes&      attrs) override;

    void endElement(
        const XMLCh* const              uri,
        const XMLCh* const              localname,
        const XMLCh* const              qname) override;

    void characters(
        const XMLCh* const              chars,
        const XMLSize_t                 length) override;

    // The open handlers, the bottom one that takes the root element's result included.
    std::size_t get_handler_stack_size() const;

  private:
    struct FactoryInfo
    {
        ElementID                       m_element;
        std::unique_ptr<FactoryType>    m_factory;
    };

    std::map<std::string, FactoryInfo>          m_factories;
    std::vector<std::unique_ptr<HandlerType>>   m_handlers;

    const FactoryInfo* find_factory(const XMLCh* localname) const;
};


//
// ElementHandlerBase class implementation.
//

template <typename ElementID>
std::string ElementHandlerBase<ElementID>::get_value(
    const xercesc::Attributes&  attrs,
    const std::string&          name,
    const std::string&          default_value)
{
    const XMLCh* value = attrs.getValue(transcode(name.c_str()).c_str());
    return value != nullptr ? transcode(value) : default_value;
}


//
// SAX2ContentHandler class implementation.
//

template <typename ElementID>
SAX2ContentHandler<ElementID>::SAX2ContentHandler()
{
    // The stack is never empty, so that the root element has a parent.
    m_handlers.emplace_back(new ElementHandlerBase<ElementID>());
}

template <typename ElementID>
SAX2ContentHandler<ElementID>::~SAX2ContentHandler()
{
    while (!m_handlers.empty())
        m_handlers.pop_back();

    m_factories.clear();
}

template <typename ElementID>
void SAX2ContentHandler<ElementID>::register_factory(
    const std::string&              name,
    const ElementID                 element,
    std::unique_ptr<FactoryType>    factory)
{
    m_factories[name] = FactoryInfo{ element, std::move(factory) };
}

template <typename ElementID>
void SAX2ContentHandler<ElementID>::startElement(
    const XMLCh* const              uri,
    const XMLCh* const              localname,
    const XMLCh* const              qname,
    const xercesc::Attributes&      attrs)
{
    const FactoryInfo* info = find_factory(localname);

    if (info == nullptr)
    {
        m_handlers.emplace_back(new ElementHandlerBase<ElementID>());
        return;
    }

    std::unique_ptr<HandlerType> handler = info->m_factory->create();
    m_handlers.back()->start_child_element(info->m_element, handler.get());
    m_handlers.push_back(std::move(handler));
    m_handlers.back()->start_element(attrs);
}

template <typename ElementID>
void SAX2ContentHandler<ElementID>::endElement(
    const XMLCh* const              uri,
    const XMLCh* const              localname,
    const XMLCh* const              qname)
{
    m_handlers.back()->end_element();

    const std::unique_ptr<HandlerType> handler = std::move(m_handlers.back());
    m_handlers.pop_back();

    if (const FactoryInfo* info = find_factory(localname))
        m_handlers.back()->end_child_element(info->m_element, handler.get());
}

template <typename ElementID>
void SAX2ContentHandler<ElementID>::characters(
    const XMLCh* const              chars,
    const XMLSize_t                 length)
{
    m_handlers.back()->characters(chars, length);
}

template <typename ElementID>
std::size_t SAX2ContentHandler<ElementID>::get_handler_stack_size() const
{
    return m_handlers.size();
}

template <typename ElementID>
const typename SAX2ContentHandler<ElementID>::FactoryInfo* SAX2ContentHandler<ElementID>::find_factory(
    const XMLCh* localname) const
{
    const auto i = m_factories.find(transcode(localname));
    return i != m_factories.end() ? &i->second : nullptr;
}

}   // namespace foundation
