#include "renderer/kernel/shading/closures.h"

#include "foundation/math/scalar.h"

#include <OSL/oslclosure.h>

#include <algorithm>

using namespace foundation;

namespace renderer
{

namespace
{
    // The parameter record of "lw_matte".
    struct MatteClosureParams
    {
        OSL::Color3 m_matte_color;
        float       m_matte_alpha;
    };

    Color3f to_color(const OSL::Color3& c)
    {
        return Color3f(c.x, c.y, c.z);
    }

    // Sums add, products scale by their multiplier, components of the id give their
    // weight and all others black.
    Color3f closure_tree_value(const OSL::ClosureColor* closure, const int id)
    {
        if (closure == nullptr)
            return Color3f(0.0f);

        switch (closure->id)
        {
          case OSL::ClosureColor::MUL:
            {
                const OSL::ClosureMul* mul = static_cast<const OSL::ClosureMul*>(closure);
                return to_color(mul->weight) * closure_tree_value(mul->closure, id);
            }

          case OSL::ClosureColor::ADD:
            {
                const OSL::ClosureAdd* add = static_cast<const OSL::ClosureAdd*>(closure);
                return closure_tree_value(add->closureA, id) + closure_tree_value(add->closureB, id);
            }

          default:
            {
                const OSL::ClosureComponent* component = static_cast<const OSL::ClosureComponent*>(closure);
                return closure->id == id ? Color3f(component->w.x, component->w.y, component->w.z) : Color3f(0.0f);
            }
        }
    }
}

void process_transparency_tree(const OSL::ClosureColor* ci, Color<float, 1>& alpha)
{
    const float transparency = luminance(closure_tree_value(ci, TransparentID));
    alpha[0] = transparency < 0.0f ? 1.0f : 1.0f - std::min(transparency, 1.0f);
}

bool process_matte_tree(const OSL::ClosureColor* ci, Color3f& color, float& alpha)
{
    if (ci == nullptr)
        return false;

    switch (ci->id)
    {
      case OSL::ClosureColor::MUL:
        {
            const OSL::ClosureMul* mul = static_cast<const OSL::ClosureMul*>(ci);
            const bool found = process_matte_tree(mul->closure, color, alpha);
            const Color3f multiplier = to_color(mul->weight);
            color *= multiplier;
            alpha *= saturate(luminance(multiplier));
            return found;
        }

      case OSL::ClosureColor::ADD:
        {
            const OSL::ClosureAdd* add = static_cast<const OSL::ClosureAdd*>(ci);

            Color3f color_a(0.0f), color_b(0.0f);
            float alpha_a = 0.0f, alpha_b = 0.0f;
            const bool found_a = process_matte_tree(add->closureA, color_a, alpha_a);
            const bool found_b = process_matte_tree(add->closureB, color_b, alpha_b);

            color = color_a + color_b;
            alpha = alpha_a + alpha_b;
            return found_a || found_b;
        }

      case HoldoutID:
        color = Color3f(0.0f);
        alpha = 0.0f;
        return true;

      case MatteID:
        {
            // The component's own weight does not apply.
            const MatteClosureParams* params =
                static_cast<const OSL::ClosureComponent*>(ci)->as<MatteClosureParams>();
            color = to_color(params->m_matte_color);
            alpha = params->m_matte_alpha;
            return true;
        }

      default:
        return false;
    }
}

Color3f process_background_tree(const OSL::ClosureColor* ci)
{
    return closure_tree_value(ci, BackgroundID);
}

}   // namespace renderer
