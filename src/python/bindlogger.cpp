#include "python/bindings.h"
#include "python/entityhandle.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"
#include "python/signalwatch.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bindlogger
{
    using foundation::ILogTarget;
    using foundation::LogMessage;
    using foundation::Logger;

    // A log target written in Python. The library calls it on whichever thread logs,
    // under the logger's lock; the call takes the interpreter lock, and errors raised
    // in Python are printed and cleared, never reaching the library.
    class ILogTargetWrap
      : public ILogTarget
      , public bpy::wrapper<ILogTarget>
    {
      public:
        void release() override
        {
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            ScopedGILLock lock;
            const OwnedDestructions::NoWait no_wait;

            // Nothing of Python may run once the interpreter is going away.
            if (!lock.held() || _Py_IsFinalizing())
                return;

            try
            {
                if (bpy::override f = this->get_override("write"))
                {
                    SignalWatch::check_current();
                    call_python_method(
                        f,
                        bpy::make_tuple(
                            category,
                            file != nullptr ? bpy::object(bpy::str(file)) : bpy::object(),
                            line,
                            bpy::str(header),
                            bpy::str(message)));
                }
                else
                {
                    PyErr_SetString(PyExc_RuntimeError, "Pure virtual function called: lanterrow.ILogTarget.write");
                    print_python_error();
                }
            }
            catch (const bpy::error_already_set&)
            {
                print_python_error();
            }
        }
    };

    // The Python targets attached to the global logger, the only one a script reaches,
    // kept alive while attached: the logger holds plain pointers to them.
    std::vector<bpy::object>& attached_targets()
    {
        static std::vector<bpy::object>* targets = new std::vector<bpy::object>();     // never destroyed after the interpreter
        return *targets;
    }

    // A Python object owns its target: the same object is the same target.
    bool same_target(const bpy::object& a, const bpy::object& b)
    {
        return a.ptr() == b.ptr();
    }

    // Writes the warnings and errors of the library to standard error for a script that
    // has no log target of its own, so that a failed read or render says why. Attached
    // by the extension module only: a host that embeds the bindings has its own targets.
    class DefaultLogTarget
      : public ILogTarget
    {
      public:
        DefaultLogTarget()
          : m_console(foundation::create_console_log_target(stderr))
        {
        }

        void release() override
        {
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            if (category >= LogMessage::Warning)
                m_console->write(category, file, line, header, message);
        }

      private:
        foundation::auto_release_ptr<ILogTarget> m_console;
    };

    ILogTarget& default_target()
    {
        static ILogTarget* target = new DefaultLogTarget();     // never destroyed: the logger outlives the module
        return *target;
    }

    ILogTargetWrap& extract_target(const bpy::object& target)
    {
        bpy::extract<ILogTargetWrap&> extractor(target);
        if (!extractor.check())
            raise_python_error(PyExc_TypeError, "target must be a lanterrow.ILogTarget");
        return extractor();
    }

    // The logger indexes its formats by category: other values are refused.
    void check_category(const LogMessage::Category category)
    {
        if (category < 0 || category >= LogMessage::NumMessageCategories)
        {
            PyErr_Format(PyExc_ValueError, "category must be a member of lanterrow.LogMessageCategory, not %d", static_cast<int>(category));
            bpy::throw_error_already_set();
        }
    }

    // Logger calls take the logger's lock, which a rendering thread may hold while it
    // waits for the interpreter lock in a Python target: release the interpreter lock
    // before taking the logger's.

    void logger_add_target(Logger& logger, const bpy::object& target)
    {
        ILogTargetWrap& wrap = extract_target(target);

        auto& targets = attached_targets();
        if (std::none_of(targets.begin(), targets.end(), [&](const bpy::object& t) { return same_target(t, target); }))
            targets.push_back(target);

        ScopedGILUnlock unlock;

        // The script's own target replaces the default one, where the module attached it.
        logger.remove_target(&default_target());
        logger.add_target(&wrap);
    }

    void logger_remove_target(Logger& logger, const bpy::object& target)
    {
        ILogTargetWrap& wrap = extract_target(target);

        {
            ScopedGILUnlock unlock;
            logger.remove_target(&wrap);
        }

        // Dropped only once the logger can no longer call it.
        auto& targets = attached_targets();
        targets.erase(
            std::remove_if(targets.begin(), targets.end(), [&](const bpy::object& t) { return same_target(t, target); }),
            targets.end());
    }

    // At interpreter exit, every Python target leaves its logger; one that the logger cannot
    // let go of, while a thread left behind holds its lock, stays alive.
    void detach_all_targets()
    {
        auto& targets = attached_targets();
        targets.erase(
            std::remove_if(
                targets.begin(),
                targets.end(),
                [](const bpy::object& t)
                {
                    ILogTargetWrap& wrap = extract_target(t);
                    return without_gil([&] { return renderer::global_logger().remove_target(&wrap); });
                }),
            targets.end());
    }

    void logger_set_enabled(Logger& logger, const bool enabled)
    {
        ScopedGILUnlock unlock;
        logger.set_enabled(enabled);
    }

    void logger_set_verbosity_level(Logger& logger, const LogMessage::Category level)
    {
        ScopedGILUnlock unlock;
        logger.set_verbosity_level(level);
    }

    LogMessage::Category logger_get_verbosity_level(const Logger& logger)
    {
        ScopedGILUnlock unlock;
        return logger.get_verbosity_level();
    }

    void logger_reset_all_formats(Logger& logger)
    {
        ScopedGILUnlock unlock;
        logger.reset_all_formats();
    }

    void logger_reset_format(Logger& logger, const LogMessage::Category category)
    {
        check_category(category);
        ScopedGILUnlock unlock;
        logger.reset_format(category);
    }

    void logger_set_all_formats(Logger& logger, const bpy::object& format)
    {
        const std::string text = extract_text(format, "format");
        ScopedGILUnlock unlock;
        logger.set_all_formats(text.c_str());
    }

    void logger_set_format(Logger& logger, const LogMessage::Category category, const bpy::object& format)
    {
        check_category(category);
        const std::string text = extract_text(format, "format");
        ScopedGILUnlock unlock;
        logger.set_format(category, text.c_str());
    }

    std::string logger_get_format(const Logger& logger, const LogMessage::Category category)
    {
        check_category(category);
        ScopedGILUnlock unlock;
        return logger.get_format(category);
    }
}

void add_default_log_target()
{
    using namespace bindlogger;

    renderer::global_logger().add_target(&default_target());
}

void bind_logger()
{
    using namespace bindlogger;

    bpy::class_<ILogTargetWrap, boost::shared_ptr<ILogTargetWrap>, boost::noncopyable>(
        "ILogTarget",
        "Receives the messages of a logger: subclass it, define write(), and add it to global_logger().",
        bpy::init<>(bpy::args("self"), "Makes a target; a subclass calls it from its own constructor."))
        .def("write",
             &pure_virtual_called<void, ILogTarget&, LogMessage::Category, const char*, std::size_t, const char*, const char*>,
             bpy::args("self", "category", "file", "line", "header", "message"),
             "Called with every message the logger lets through: its category, source file and line, formatted header and text.");

    bpy::enum_<LogMessage::Category>("LogMessageCategory", "The category of a log message, from Debug to Fatal.")
        .value("Debug", LogMessage::Debug)
        .value("Info", LogMessage::Info)
        .value("Warning", LogMessage::Warning)
        .value("Error", LogMessage::Error)
        .value("Fatal", LogMessage::Fatal);

    bpy::class_<Logger, boost::noncopyable>(
        "Logger",
        "The library's channel of messages; global_logger() gives the one the library logs to.",
        bpy::no_init)
        .def("set_enabled", &logger_set_enabled, bpy::args("self", "enabled"), "Lets messages through, or drops them all.")
        .def("set_verbosity_level", &logger_set_verbosity_level, bpy::args("self", "level"),
             "Drops the messages of the categories below a LogMessageCategory.")
        .def("get_verbosity_level", &logger_get_verbosity_level, bpy::args("self"),
             "The lowest LogMessageCategory that the logger lets through.")
        .def("reset_all_formats", &logger_reset_all_formats, bpy::args("self"), "Gives every category the default header format.")
        .def("reset_format", &logger_reset_format, bpy::args("self", "category"), "Gives a category the default header format.")
        .def("set_all_formats", &logger_set_all_formats, bpy::args("self", "format"),
             "Sets the header format of every category, such as \"{category}: {message}\".")
        .def("set_format", &logger_set_format, bpy::args("self", "category", "format"), "Sets the header format of a category.")
        .def("get_format", &logger_get_format, bpy::args("self", "category"), "The header format of a category.")
        .def("add_target", &logger_add_target, bpy::args("self", "target"),
             "Sends every message to an ILogTarget; the first target a script adds replaces the one writing to standard error.")
        .def("remove_target", &logger_remove_target, bpy::args("self", "target"), "Stops sending messages to an ILogTarget.");

    bpy::def("global_logger", &renderer::global_logger, bpy::return_value_policy<bpy::reference_existing_object>(),
             "The Logger the library writes its messages to.");

    bpy::import("atexit").attr("register")(bpy::make_function(&detach_all_targets));
}
