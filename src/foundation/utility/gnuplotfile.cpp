/*
 * Stores what the setters are given and writes it out as a gnuplot script. write() puts the
 * settings first, then one plot command that names all the curves, then one data block for each
 * curve. The blocks follow the order of the curves, because gnuplot pairs them with the "-"
 * entries by position. The setters check nothing: texts and numbers go into the script as they
 * were given.
 */
#include "foundation/utility/gnuplotfile.h"

#include <cstddef>
#include <fstream>
#include <locale>
#include <ostream>

namespace foundation
{

GnuplotFile::Plot& GnuplotFile::Plot::set_points(const std::vector<Vector2d>& points)
{
    m_points = points;
    return *this;
}

GnuplotFile::Plot& GnuplotFile::Plot::set_points(const std::vector<Vector2f>& points)
{
    // Replaces earlier points, as the other overload does; each point is converted to double
    // precision, the only form stored.
    m_points.clear();
    m_points.reserve(points.size());

    for (const Vector2f& p : points)
        m_points.emplace_back(p);

    return *this;
}

GnuplotFile::Plot& GnuplotFile::Plot::set_title(const std::string& title)
{
    m_title = title;
    return *this;
}

GnuplotFile::Plot& GnuplotFile::Plot::set_color(const std::string& color)
{
    m_color = color;
    return *this;
}

GnuplotFile::Plot& GnuplotFile::Plot::set_style(const std::string& style)
{
    m_style = style;
    return *this;
}

GnuplotFile::Plot& GnuplotFile::Plot::set_smoothing(const std::string& smoothing)
{
    m_smoothing = smoothing;
    return *this;
}

GnuplotFile& GnuplotFile::set_title(const std::string& title)
{
    m_title = title;
    return *this;
}

GnuplotFile& GnuplotFile::set_xlabel(const std::string& label)
{
    m_xlabel = label;
    return *this;
}

GnuplotFile& GnuplotFile::set_ylabel(const std::string& label)
{
    m_ylabel = label;
    return *this;
}

GnuplotFile& GnuplotFile::set_xrange(const double low, const double high)
{
    m_has_xrange = true;
    m_xrange_low = low;
    m_xrange_high = high;
    return *this;
}

GnuplotFile& GnuplotFile::set_yrange(const double low, const double high)
{
    m_has_yrange = true;
    m_yrange_low = low;
    m_yrange_high = high;
    return *this;
}

GnuplotFile& GnuplotFile::set_logscale_x()
{
    m_logscale_x = true;
    return *this;
}

GnuplotFile& GnuplotFile::set_logscale_y()
{
    m_logscale_y = true;
    return *this;
}

GnuplotFile::Plot& GnuplotFile::new_plot()
{
    m_plots.emplace_back();
    return m_plots.back();
}

namespace
{
    // "set <keyword> "<text>" noenhanced", or "unset <keyword>" without text.
    void write_label(std::ostream& file, const char* keyword, const std::string& text)
    {
        // Unsetting, instead of writing nothing, clears a label left by a script run earlier in
        // the same gnuplot session. The noenhanced option keeps characters such as _ and ^ from
        // being read as markup.
        if (text.empty())
            file << "unset " << keyword << '\n';
        else file << "set " << keyword << " \"" << text << "\" noenhanced\n";
    }

    void write_range(std::ostream& file, const char axis, const bool is_set, const double low, const double high)
    {
        // A range of 0 to 2.5 on x gives "set xrange [0:2.5]".
        if (is_set)
            file << "set " << axis << "range [" << low << ':' << high << "]\n";
        else file << "set autoscale " << axis << '\n';
    }

    void write_logscale(std::ostream& file, const char axis, const bool is_set)
    {
        file << (is_set ? "set" : "unset") << " logscale " << axis << '\n';
    }
}

bool GnuplotFile::write(const std::string& filename) const
{
    std::ofstream file(filename.c_str());

    if (!file.is_open())
        return false;

    // The global locale may use a decimal comma or group digits, which gnuplot would misread.
    file.imbue(std::locale::classic());

    write_label(file, "title", m_title);
    write_label(file, "xlabel", m_xlabel);
    write_label(file, "ylabel", m_ylabel);
    write_range(file, 'x', m_has_xrange, m_xrange_low, m_xrange_high);
    write_range(file, 'y', m_has_yrange, m_yrange_low, m_yrange_high);
    write_logscale(file, 'x', m_logscale_x);
    write_logscale(file, 'y', m_logscale_y);

    // Without curves the script holds settings only, since a plot command needs at least one
    // entry.
    if (!m_plots.empty())
    {
        file << "plot ";

        for (std::size_t i = 0; i < m_plots.size(); ++i)
        {
            const Plot& plot = m_plots[i];

            if (i > 0)
                file << ", ";

            // The "-" entry tells gnuplot to read the data from the script itself. A curve with no
            // options set gives "-" with lines notitle.
            file << "\"-\" with " << (plot.m_style.empty() ? "lines" : plot.m_style);

            if (!plot.m_color.empty())
                file << " linecolor rgbcolor \"" << plot.m_color << '"';

            if (!plot.m_smoothing.empty())
                file << " smooth " << plot.m_smoothing;

            if (plot.m_title.empty())
                file << " notitle";
            else file << " title \"" << plot.m_title << "\" noenhanced";
        }

        file << '\n';

        for (const Plot& plot : m_plots)
        {
            for (const Vector2d& p : plot.m_points)
                file << "    " << p.x << ' ' << p.y << '\n';

            // The e line ends a block. A curve without points still gets one, so that the blocks
            // after it stay paired with their own curves.
            file << "    e\n";
        }
    }

    // Closing flushes the buffered text, so an error such as a full disk may show only now; the
    // state is therefore read afterwards.
    file.close();

    return !file.fail();
}

}   // namespace foundation
