/*
 * Turns benchmark result files into one time series per benchmark case. A file goes through three
 * stages: its name is matched to get the date, its XML is read into a flat list of records, and
 * the records are merged into the aggregate. The aggregate has two linked parts, the nested
 * dictionary that leads from configuration, suite and case to an id, and the map from that id to
 * the series. Points are appended in scan order, so sort_series() has to run after scanning when
 * chronological order matters.
 */
#include "foundation/utility/benchmark/benchmarkaggregator.h"

#include "foundation/utility/benchmark/benchmarkseries.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/uid.h"
#include "foundation/utility/xercesc.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <boost/regex.hpp>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bf = boost::filesystem;
namespace bpt = boost::posix_time;

namespace foundation
{

namespace
{
    // Problems are ignored: a partial document still yields what it holds.
    class SilentErrorHandler
      : public xercesc::ErrorHandler
    {
      public:
        void warning(const xercesc::SAXParseException&) override {}
        void error(const xercesc::SAXParseException&) override {}
        void fatalError(const xercesc::SAXParseException&) override {}
        void resetErrors() override {}
    };

    // One suite or case of a result file, and the ticks of a case when it has some.
    struct Record
    {
        std::string m_suite;
        bool        m_is_case;
        std::string m_case;
        bool        m_has_ticks;
        // Meaningful only when m_has_ticks is true.
        double      m_ticks;
    };

    // Skips the text and comment nodes between elements, such as the white space of an indented
    // file.
    const xercesc::DOMElement* first_child_element(const xercesc::DOMNode* node)
    {
        for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        {
            if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                return static_cast<const xercesc::DOMElement*>(child);
        }
        return nullptr;
    }

    const xercesc::DOMElement* next_sibling_element(const xercesc::DOMNode* node)
    {
        for (const xercesc::DOMNode* sibling = node->getNextSibling(); sibling; sibling = sibling->getNextSibling())
        {
            if (sibling->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                return static_cast<const xercesc::DOMElement*>(sibling);
        }
        return nullptr;
    }

    bool is_named(const xercesc::DOMElement* element, const char* name)
    {
        return transcode(element->getNodeName()) == name;
    }

    // The DOM returns an empty string for an absent attribute, so a suite or case without a name
    // is recorded under the empty name.
    std::string get_attribute(const xercesc::DOMElement* element, const char* name)
    {
        return transcode(element->getAttribute(transcode(name).c_str()));
    }

    // The ticks of a case whose first element is results; throws when they are not a number.
    bool read_ticks(const xercesc::DOMElement* benchmark_case, double& ticks)
    {
        const xercesc::DOMElement* results = first_child_element(benchmark_case);
        if (results == nullptr || !is_named(results, "results"))
            return false;

        for (const xercesc::DOMElement* e = first_child_element(results); e; e = next_sibling_element(e))
        {
            if (is_named(e, "ticks"))
            {
                // An empty ticks element counts as a case without timing, not as a conversion
                // error.
                const xercesc::DOMNode* text = e->getFirstChild();
                if (text == nullptr || text->getNodeType() != xercesc::DOMNode::TEXT_NODE)
                    return false;

                // A conversion failure is not caught here: it leaves through read_document() and
                // makes scan_file() reject the whole file.
                ticks = from_string<double>(transcode(e->getTextContent()));
                return true;
            }
        }

        return false;
    }

    // False when the document element is not benchmarkexecution.
    bool read_document(
        const xercesc::DOMDocument* document,
        std::string&                configuration,
        std::vector<Record>&        records)
    {
        const xercesc::DOMElement* execution = first_child_element(document);
        if (execution == nullptr || !is_named(execution, "benchmarkexecution"))
            return false;

        configuration = get_attribute(execution, "configuration");

        for (const xercesc::DOMElement* suite = first_child_element(execution); suite; suite = next_sibling_element(suite))
        {
            if (!is_named(suite, "benchmarksuite"))
                continue;

            // A suite is listed even when it holds no case.
            Record record;
            record.m_suite = get_attribute(suite, "name");
            record.m_is_case = false;
            record.m_has_ticks = false;
            records.push_back(record);

            // The same record serves every case of the suite and keeps the suite name. Name and
            // ticks flag are overwritten for each case, while m_ticks may still hold the previous
            // case's value when the flag is false.
            record.m_is_case = true;

            for (const xercesc::DOMElement* c = first_child_element(suite); c; c = next_sibling_element(c))
            {
                if (!is_named(c, "benchmarkcase"))
                    continue;

                record.m_case = get_attribute(c, "name");
                record.m_has_ticks = read_ticks(c, record.m_ticks);
                records.push_back(record);
            }
        }

        return true;
    }
}

struct BenchmarkAggregator::Impl
{
    // Declared first so that it is constructed before, and destroyed after, the members that rely
    // on the XML library.
    XercesCContext                              m_xerces_context;
    std::unique_ptr<xercesc::XercesDOMParser>   m_parser;
    // The parser only points to this handler and does not own it. Members are destroyed in reverse
    // order, so the destructor resets the parser explicitly while the handler still exists.
    SilentErrorHandler                          m_error_handler;
    // Three groups of digits: 8 for the day, 6 for the time of day and 3 more.
    const boost::regex                          m_filename_regex;
    Dictionary                                  m_benchmarks;
    std::map<std::uint64_t, BenchmarkSeries>    m_series;

    Impl()
      : m_filename_regex("benchmark\\.(\\d{8})\\.(\\d{6})\\.(\\d{3})\\.xml")
    {
        // When initialization failed, m_parser stays null; the scan methods test the same
        // condition before they use it.
        if (m_xerces_context.is_initialized())
        {
            // Result files are read like any outside file: no document type, no entity.
            m_parser = create_restricted_dom_parser();
            m_parser->setErrorHandler(&m_error_handler);
        }
    }

    ~Impl()
    {
        // The parser goes before the library terminates.
        m_parser.reset();
    }

    // Merges the records of one file, all stamped with the same date. Configurations, suites and
    // cases already known are reused, so successive files extend the same series.
    void add(const std::string& configuration_name, const std::vector<Record>& records, const bpt::ptime& date)
    {
        Dictionary& configuration = get_or_create(m_benchmarks, configuration_name);

        for (const Record& record : records)
        {
            // Done before the case test, so a suite without cases still gets its dictionary.
            Dictionary& suite = get_or_create(configuration, record.m_suite);

            if (!record.m_is_case)
                continue;

            std::uint64_t id;
            // A case keeps the id given at its first appearance. If two files hold the same
            // configuration, suite and case, the second finds the stored id and adds its point to
            // the existing series.
            if (suite.strings().exist(record.m_case))
                id = suite.strings().get<std::uint64_t>(record.m_case);
            else
            {
                id = new_guid();
                suite.strings().insert(record.m_case, id);
            }

            // Indexing creates an empty series when the id is new, even for a case without ticks.
            // Every id listed in the dictionary therefore has an entry for get_series() to find.
            BenchmarkSeries& series = m_series[id];
            if (record.m_has_ticks)
                series.push_back(BenchmarkDataPoint(date, record.m_ticks));
        }
    }

    // Returns a reference to the stored dictionary, so that what add() inserts lands in the tree
    // itself.
    static Dictionary& get_or_create(Dictionary& parent, const std::string& name)
    {
        if (!parent.dictionaries().exist(name))
            parent.dictionaries().insert(name, Dictionary());
        return parent.dictionaries().get(name);
    }
};

BenchmarkAggregator::BenchmarkAggregator()
  : impl(new Impl())
{
}

BenchmarkAggregator::~BenchmarkAggregator()
{
    delete impl;
}

// Both parts are emptied together, since the ids in the dictionary refer to entries of the map.
void BenchmarkAggregator::clear()
{
    impl->m_benchmarks.clear();
    impl->m_series.clear();
}

void BenchmarkAggregator::scan_directory(const char* path)
{
    if (!impl->m_xerces_context.is_initialized() || !bf::is_directory(path))
        return;

    // The result of scan_file() is ignored, so one rejected file does not stop the scan.
    for (bf::directory_iterator i(path), e; i != e; ++i)
    {
        if (bf::is_regular_file(i->status()))
            scan_file(i->path().string().c_str());
    }
}

bool BenchmarkAggregator::scan_file(const char* path)
{
    if (!impl->m_xerces_context.is_initialized() || !bf::is_regular_file(path))
        return false;

    const std::string filename = bf::path(path).filename().string();

    boost::smatch match;
    // regex_match requires the entire name to fit the pattern, so a name with an added prefix or
    // suffix is rejected.
    if (!boost::regex_match(filename, match, impl->m_filename_regex))
        return false;

    // Everything is read before anything is added, so a bad file adds nothing.
    std::string configuration;
    std::vector<Record> records;
    bpt::ptime date;

    try
    {
        // Joins the first two groups with a T to form the ISO date and time that Boost parses; it
        // throws when the digits name no real date.
        date = bpt::from_iso_string(match[1].str() + "T" + match[2].str());

        impl->m_parser->parse(path);

        // The document still belongs to the parser, which is reused for the next file;
        // read_document() therefore copies all it needs into strings and records.
        const xercesc::DOMDocument* document = impl->m_parser->getDocument();
        if (document == nullptr || !read_document(document, configuration, records))
            return false;
    }
    catch (const xercesc::XMLException&)
    {
        return false;
    }
    catch (const xercesc::DOMException&)
    {
        return false;
    }
    catch (const xercesc::SAXException&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        // An impossible date, or ticks that are not a number.
        return false;
    }

    impl->add(configuration, records, date);

    return true;
}

// Needed because directory iteration gives files in no specified order.
void BenchmarkAggregator::sort_series()
{
    for (auto& entry : impl->m_series)
        entry.second.sort();
}

const Dictionary& BenchmarkAggregator::get_benchmarks() const
{
    return impl->m_benchmarks;
}

// Throws std::out_of_range for an id that has no series.
const BenchmarkSeries& BenchmarkAggregator::get_series(const std::uint64_t id) const
{
    return impl->m_series.at(id);
}

}   // namespace foundation
