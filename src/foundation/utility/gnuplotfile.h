/*
 * Collects titles, axis settings and curves in memory until write() turns them into one script.
 * Setters return the object they change, so that calls can be chained, and new_plot() adds a curve
 * to be filled through the returned reference. Writing changes nothing here, so the same object
 * can be written again.
 */
#pragma once

#include "foundation/math/vector.h"

#include <string>
#include <vector>

namespace foundation
{

//
// A gnuplot script of 2D curves with their data inline.
//

class GnuplotFile
{
  public:
    // One curve. An empty style is written as lines and an empty title as notitle, while an empty
    // color or smoothing adds nothing.
    class Plot
    {
      public:
        Plot& set_points(const std::vector<Vector2d>& points);
        Plot& set_points(const std::vector<Vector2f>& points);
        Plot& set_title(const std::string& title);
        Plot& set_color(const std::string& color);
        Plot& set_style(const std::string& style);
        Plot& set_smoothing(const std::string& smoothing);

      private:
        friend class GnuplotFile;

        std::vector<Vector2d>   m_points;
        std::string             m_title;
        std::string             m_color;
        std::string             m_style;
        std::string             m_smoothing;
    };

    GnuplotFile& set_title(const std::string& title);
    GnuplotFile& set_xlabel(const std::string& label);
    GnuplotFile& set_ylabel(const std::string& label);
    GnuplotFile& set_xrange(const double low, const double high);
    GnuplotFile& set_yrange(const double low, const double high);
    GnuplotFile& set_logscale_x();
    GnuplotFile& set_logscale_y();

    // The reference stays valid until the next call to new_plot().
    Plot& new_plot();

    // False when the file cannot be created or a write fails.
    bool write(const std::string& filename) const;

  private:
    std::string         m_title;
    std::string         m_xlabel;
    std::string         m_ylabel;
    // The bounds below are used only when their flag is set; otherwise the axis is autoscaled.
    bool                m_has_xrange = false;
    bool                m_has_yrange = false;
    double              m_xrange_low = 0.0;
    double              m_xrange_high = 0.0;
    double              m_yrange_low = 0.0;
    double              m_yrange_high = 0.0;
    bool                m_logscale_x = false;
    bool                m_logscale_y = false;
    // In order of creation, which is also the order in the script.
    std::vector<Plot>   m_plots;
};

}   // namespace foundation
