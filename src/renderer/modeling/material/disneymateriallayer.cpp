/*
 * Evaluates the KSeExpr expressions of one Disney material layer and blends the results over the
 * layers below. Construction copies the twelve texts out of a dictionary; prepare_expressions()
 * then parses each and sorts it into a constant, a direct texture lookup or a general expression,
 * and evaluate_expressions() runs the matching path at a shading point. For a general expression,
 * the coordinates, the texture system and any failure text pass through fields of the expression
 * object, which the KSeExpr callbacks read and write. Preparation has to precede evaluation, and a
 * failed lookup comes back as false plus a stored message.
 */
#include "renderer/modeling/material/disneymateriallayer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/colorspace.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/image/imagefilepath.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/seexprfilepathextractor.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>

#include <KSeExpr/ErrorCode.h>
#include <KSeExpr/ExprFunc.h>
#include <KSeExpr/ExprFuncX.h>
#include <KSeExpr/ExprNode.h>
#include <KSeExpr/ExprType.h>
#include <KSeExpr/Expression.h>

#include <OpenImageIO/texture.h>
#include <OpenImageIO/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    // The order is a contract with evaluate_expressions(), which addresses parameters by index: 0
    // is the mask, 1 the base colour, and 2 to 11 line up with the rows of its Scalars table.
    // Moving a name here without moving its row there would blend one parameter into another's
    // field. The strings are also the dictionary keys that the layer's constructor reads.
    const char* const ParamNames[] =
    {
        "mask", "base_color", "subsurface", "metallic", "specular", "specular_tint",
        "anisotropic", "roughness", "sheen", "sheen_tint", "clearcoat", "clearcoat_gloss"
    };

    const std::size_t ParamCount = sizeof(ParamNames) / sizeof(ParamNames[0]);

    // The size test comes first because size() - 4 would wrap around for a shorter string and
    // compare() would then throw. Case matters: "sky.exr" matches, "sky.EXR" does not and is read
    // as raw.
    bool ends_with_exr(const std::string& path)
    {
        return path.size() >= 4 && path.compare(path.size() - 4, 4, ".exr") == 0;
    }

    // Periodic wrapping repeats the image outside the unit square: s = 1.25 reads the same column
    // as s = 0.25.
    OIIO::TextureOpt make_periodic_options()
    {
        OIIO::TextureOpt options;
        options.swrap = OIIO::TextureOpt::WrapPeriodic;
        options.twrap = OIIO::TextureOpt::WrapPeriodic;
        return options;
    }

    // The message of one KSeExpr error, after the library's own descriptions of its
    // error codes.
    std::string describe_error(const KSeExpr::Expression::Error& error)
    {
        // The number of ids varies with the kind of error, so an absent one becomes an empty
        // string instead of an access past the end.
        const auto arg = [&error](const std::size_t i)
        {
            return i < error.ids.size() ? error.ids[i] : std::string();
        };

        switch (error.error)
        {
          case KSeExpr::ExpectedStringOrFloatAnyD: return "Expected String or Float[d]";
          case KSeExpr::ExpectedFloatAnyD: return "Expected Float[d]";
          case KSeExpr::ExpectedFloatD: return "Expected Float[" + arg(0) + "]";
          case KSeExpr::TypeMismatch12: return "Type mismatch. First: " + arg(0) + " Second: " + arg(1);
          case KSeExpr::ExpectedFloatOrFloat3: return "Expected float or FP[3]";
          case KSeExpr::ArgumentTypeMismatch: return "Expected " + arg(0) + " for argument, got " + arg(1);
          case KSeExpr::WrongNumberOfArguments: return "Wrong number of arguments, should be 1 to 7";
          case KSeExpr::WrongNumberOfArgumentsMultiple3Plus1: return "Wrong number of arguments, should be multiple of 3 plus 1";
          case KSeExpr::WrongNumberOfArguments1Plus: return "Wrong number of arguments, should be >= 1";
          case KSeExpr::FirstArgumentNotString: return "First argument must be a string.";
          case KSeExpr::IncompleteFormatSpecifier: return "incomplete format specifier";
          case KSeExpr::UndeclaredVariable: return "No variable named '" + arg(0) + "'";
          case KSeExpr::UndeclaredFunction: return "Function " + arg(0) + " has no definition";
          case KSeExpr::BadAssignmentOperator: return "Assignment operation has bad type: " + arg(0);
          case KSeExpr::ConditionalTypesNotCompatible: return "Types of conditional are not compatible";
          case KSeExpr::InconsistentDefinition: return "Variable " + arg(0) + " defined in conditionals inconsistently.";
          case KSeExpr::FunctionTooFewArguments: return "Too few args for function " + arg(0);
          case KSeExpr::FunctionTooManyArguments: return "Too many args for function " + arg(0);
          case KSeExpr::ExpressionIncompatibleTypes:
            return "Expression generated type " + arg(0) + " incompatible with desired type " + arg(1);
          case KSeExpr::SyntaxError: return "Syntax error at character " + std::to_string(error.startPos);
          case KSeExpr::UnexpectedEndOfExpression: return "Unexpected end of expression";
          case KSeExpr::UnexpectedEndOfFormatString: return "Unexpected end of format string";
          case KSeExpr::InvalidFormatString: return "Invalid format string, only %v or %f is allowed";
          case KSeExpr::WrongNumberOfArgumentsForFormatString: return "Wrong number of arguments for format string";
          // TextureSeExprFunc::fail() reports under this code with its whole message as the first
          // id, so the text goes through unchanged.
          case KSeExpr::Unknown: return arg(0);
          default: return "unknown error";
        }
    }

    // A relative texture path names a file in the project's search paths, when there are
    // some. Throws for a path that the search paths refuse or that is no file on disk, and
    // for a file that is no image that the renderer reads, as other texture lookups do; a
    // missing file fails its lookups.
    OIIO::ustring qualify_texture_path(const std::string& path, const SearchPaths* search_paths)
    {
        const std::string qualified =
            get_image_file_path_on_disk(search_paths != nullptr ? search_paths->qualify(path.c_str()).c_str() : path);

        if (boost::filesystem::is_regular_file(qualified))
            check_image_file(qualified);

        return OIIO::ustring(qualified);
    }

    // Linear to sRGB with the exact power.
    Color3f exact_linear_rgb_to_srgb(const float* c)
    {
        return Color3f(linear_rgb_to_srgb(c[0]), linear_rgb_to_srgb(c[1]), linear_rgb_to_srgb(c[2]));
    }

    // The OpenImageIO error of a failed lookup, logged with every line prefixed; it is
    // returned for the caller to fail the render with.
    std::string report_texture_failure(OIIO::TextureSystem& texture_system, const OIIO::ustring& path)
    {
        // geterror() also clears the pending message, so it is read once and kept for both the log
        // and the caller.
        std::string text = trim_both(texture_system.geterror());
        // DisneyLayerParam::evaluate() recognises a failure inside an expression by a non-empty
        // text, so an empty report from the library must be replaced, here by one that names the
        // file.
        if (text.empty())
            text = "lookup of texture file \"" + path.string() + "\" failed";

        LOG_ERROR(global_logger(), "%s", prefix_all_lines(text, "oiio: ").c_str());
        return text;
    }

    // Declared ahead because the two classes need each other: a function object refers to its
    // expression, and the expression creates the function objects. TextureSeExprFunc::eval() is
    // defined after both for the same reason.
    class SeLanterrowExpr;

    //
    // texture(path, s, t): the colour of the texture file at (s, t), 3 channels,
    // without filtering derivatives; EXR files are stored linear and read as sRGB.
    // One object per call of the function in an expression.
    //

    class TextureSeExprFunc
      : public KSeExpr::ExprFuncSimple
    {
      public:
        TextureSeExprFunc(const SeLanterrowExpr& expression, const SearchPaths* search_paths)
          : KSeExpr::ExprFuncSimple(true)
          , m_expression(expression)
          , m_search_paths(search_paths)
          , m_options(make_periodic_options())
          , m_raw(true)
        {
        }

        // Called while KSeExpr binds the expression. The checks build on one another: arguments 0
        // to 2 exist only once the count is right, and the path can be fetched only once argument
        // 0 is known to be a string. On success m_path and m_raw are ready for eval(); an error
        // type makes the whole expression invalid, which callers see through isValid().
        KSeExpr::ExprType prep(
            KSeExpr::ExprFuncNode*          node,
            bool                            want_scalar,
            KSeExpr::ExprVarEnvBuilder&     env_builder) const override
        {
            if (node->numChildren() != 3)
                return fail(node, "3 arguments expected.");

            if (!node->isStrArg(0))
                return fail(node, "First argument must be a texture file path.");

            const std::string path = node->getStrArg(0);
            if (path.empty())
                return fail(node, "Path to texture file is empty.");

            // The &= operator does not short-circuit, so all three arguments are checked and one
            // parse can report several type errors.
            bool valid = node->checkArg(0, KSeExpr::ExprType().String().Constant(), env_builder);
            valid &= node->checkArg(1, KSeExpr::ExprType().FP(1).Varying(), env_builder);
            valid &= node->checkArg(2, KSeExpr::ExprType().FP(1).Varying(), env_builder);
            if (!valid)
                return KSeExpr::ExprType().Error();

            try
            {
                m_path = qualify_texture_path(path, m_search_paths);
            }
            catch (const Exception& e)
            {
                // As an expression error, a refused path reaches the user through
                // describe_errors(), just as a syntax error does, and prepare() and
                // check_expression() need no handler for it.
                return fail(node, e.what());
            }

            m_raw = !ends_with_exr(path);

            // A varying type tells KSeExpr that the colour changes from point to point, so a
            // parameter whose result is this lookup is not stored as a constant by prepare().
            return KSeExpr::ExprType().FP(3).Varying();
        }

        // No data is attached to the node: what prep() found is kept in the function object
        // itself, where eval() reads it.
        KSeExpr::ExprFuncNode::Data* evalConstant(
            const KSeExpr::ExprFuncNode*    node,
            ArgHandle                       args) const override
        {
            return nullptr;
        }

        void eval(ArgHandle args) override;

      private:
        const SeLanterrowExpr&          m_expression;
        const SearchPaths*              m_search_paths;
        // Mutable because prep() and eval() write or pass these on from const contexts;
        // OpenImageIO takes the lookup options by non-const reference.
        mutable OIIO::ustring           m_path;
        mutable OIIO::TextureOpt        m_options;
        mutable bool                    m_raw;

        static KSeExpr::ExprType fail(KSeExpr::ExprFuncNode* node, const char* message)
        {
            node->addError(KSeExpr::ErrorCode::Unknown, { message });
            return KSeExpr::ExprType().Error();
        }
    };

    //
    // An expression over $u, $v and texture(). Variables match by their whole name.
    //

    class SeLanterrowExpr
      : public KSeExpr::Expression
    {
      public:
        // KSeExpr reads a variable by calling back its eval(), so DisneyLayerParam::evaluate()
        // stores the coordinate in m_value before it runs the expression.
        class Var
          : public KSeExpr::ExprVarRef
        {
          public:
            double m_value;

            Var()
              : KSeExpr::ExprVarRef(KSeExpr::ExprType().FP(1).Varying())
              , m_value(0.0)
            {
            }

            void eval(double* result) override
            {
                result[0] = m_value;
            }

            // Nothing to write, since the variable is declared as a number; the overload exists
            // because the base class requires it.
            void eval(const char** result) override
            {
            }
        };

        mutable Var                     m_u;
        mutable Var                     m_v;

        // Set before each evaluation.
        OIIO::TextureSystem*            m_texture_system;

        // Where relative texture paths are looked up; null to take them as they are.
        const SearchPaths*              m_search_paths;

        // What the last failed lookup reported; empty when none failed.
        mutable std::string             m_failure;

        explicit SeLanterrowExpr(const SearchPaths* search_paths = nullptr)
          : m_texture_system(nullptr)
          , m_search_paths(search_paths)
        {
        }

        // Names arrive without their dollar sign. The bound expression keeps the returned pointer,
        // so m_u and m_v must stay at the same address for as long as it is evaluated. A null
        // result is how KSeExpr learns that a variable is undeclared.
        KSeExpr::ExprVarRef* resolveVar(const std::string& name) const override
        {
            if (name == "u")
                return &m_u;

            if (name == "v")
                return &m_v;

            return nullptr;
        }

        // Each request gets a new function object because the path is stored in it: in
        // texture("a.png", $u, $v) * texture("b.png", $u, $v), a shared object would keep only the
        // path bound last and both factors would read the same file.
        KSeExpr::ExprFunc* resolveFunc(const std::string& name) const override
        {
            if (name != "texture")
                return nullptr;

            // The bounds are wide so that prep() itself reports a wrong count.
            m_functions.emplace_back(new TextureSeExprFunc(*this, m_search_paths));
            m_wrappers.emplace_back(new KSeExpr::ExprFunc(*m_functions.back(), 0, 1 << 16));
            return m_wrappers.back().get();
        }

        // All errors of the last parse, "; "-separated.
        std::string describe_errors() const
        {
            std::string text;

            for (const Error& error : getErrors())
            {
                if (!text.empty())
                    text += "; ";
                text += describe_error(error);
            }

            // The result is never empty, which check_expression() relies on: there an empty string
            // means a valid expression.
            return text.empty() ? std::string("invalid expression") : text;
        }

      private:
        // KSeExpr holds plain pointers to these objects, so they are owned through unique_ptr and
        // do not move when the vectors grow. Members are destroyed in reverse order, so the
        // wrappers go before the functions they refer to.
        mutable std::vector<std::unique_ptr<TextureSeExprFunc>>     m_functions;
        mutable std::vector<std::unique_ptr<KSeExpr::ExprFunc>>     m_wrappers;
    };

    void TextureSeExprFunc::eval(ArgHandle args)
    {
        // Argument 0, the path, was resolved into m_path by prep(), so only the two coordinates
        // are read here.
        const float s = static_cast<float>(args.inFp<1>(1)[0]);
        const float t = static_cast<float>(args.inFp<1>(2)[0]);

        float texel[3];
        double* result = &args.outFp;

        OIIO::TextureSystem& texture_system = *m_expression.m_texture_system;

        if (!texture_system.texture(m_path, m_options, s, t, 0.0f, 0.0f, 0.0f, 0.0f, 3, texel))
        {
            // eval() has no way to return a failure, so the text is left in the expression for
            // DisneyLayerParam::evaluate() to find once evalFP() is done. Magenta stands in as the
            // colour so that the rest of the expression has defined values to work on. When
            // several lookups fail, each is logged but the last text is the one kept.
            m_expression.m_failure = report_texture_failure(texture_system, m_path);
            result[0] = 1.0;
            result[1] = 0.0;
            result[2] = 1.0;
            return;
        }

        const Color3f c = m_raw ? Color3f(texel[0], texel[1], texel[2]) : exact_linear_rgb_to_srgb(texel);

        for (std::size_t i = 0; i < 3; ++i)
            result[i] = c[i];
    }

    //
    // One parameter of a layer: a constant, a direct texture lookup at ($u, $v), or a
    // general expression.
    //

    class DisneyLayerParam
    {
      public:
        // The name is kept as a pointer and must outlive the parameter, which holds for the string
        // literals of ParamNames. base_color is the one parameter evaluated with three components;
        // the others are scalars.
        DisneyLayerParam(const char* name, const Dictionary& values)
          : m_name(name)
          , m_expression_text(values.strings().get(name))
          , m_want_vector(std::string(name) == "base_color")
          , m_is_constant(false)
          , m_constant{ 0.0, 0.0, 0.0 }
          , m_raw_texture(true)
        {
        }

        // All but the expression object, which only prepare() makes.
        DisneyLayerParam(const DisneyLayerParam& other)
          : m_name(other.m_name)
          , m_expression_text(other.m_expression_text)
          , m_want_vector(other.m_want_vector)
          , m_is_constant(other.m_is_constant)
          , m_texture_path(other.m_texture_path)
          , m_texture_options(other.m_texture_options)
          , m_raw_texture(other.m_raw_texture)
        {
            std::copy(other.m_constant, other.m_constant + 3, m_constant);
        }

        // The copy constructor above suppresses the implicit move, and a copy drops m_expression;
        // this keeps a prepared parameter usable after a move.
        DisneyLayerParam(DisneyLayerParam&&) = default;

        // Starts from a new expression object each time, so functions and errors of an earlier
        // preparation are gone. isValid() triggers the parsing and binding, which call
        // resolveVar(), resolveFunc() and prep(), so the return type and the text must be set
        // before it.
        bool prepare(const SearchPaths* search_paths)
        {
            m_expression.reset(new SeLanterrowExpr(search_paths));
            m_expression->setDesiredReturnType(KSeExpr::ExprType().FP(m_want_vector ? 3 : 1));
            m_expression->setExpr(m_expression_text);

            if (!m_expression->isValid())
            {
                LOG_ERROR(
                    global_logger(),
                    "expression error for \"%s\" parameter: %s",
                    m_name,
                    m_expression->describe_errors().c_str());
                return false;
            }

            m_is_constant = m_expression->isConstant();

            if (m_is_constant)
            {
                const double* value = m_expression->evalFP();
                // A scalar expression yields one number, so reading value[1] or value[2] would run
                // past the result. The number is repeated instead: 0.5 is stored as (0.5, 0.5,
                // 0.5).
                for (std::size_t i = 0; i < 3; ++i)
                    m_constant[i] = m_want_vector ? value[i] : value[0];
                return true;
            }

            // Only a valid, varying expression gets here, so the text matching need not deal with
            // syntax errors. When nothing matches, m_texture_path stays empty and evaluate() runs
            // the expression.
            find_direct_texture(search_paths);
            return true;
        }

        // False when a texture lookup failed; the reason is in failure.
        bool evaluate(
            const ShadingPoint&         shading_point,
            OIIO::TextureSystem&        texture_system,
            Color3f&                    result,
            std::string&                failure) const
        {
            // This branch and the direct lookup below do not touch m_expression, which is why they
            // also work in a copied parameter, where it is null.
            if (m_is_constant)
            {
                result = Color3f(
                    static_cast<float>(m_constant[0]),
                    static_cast<float>(m_constant[1]),
                    static_cast<float>(m_constant[2]));
                return true;
            }

            const Vector2f& uv = shading_point.get_uv(0);

            if (!m_texture_path.empty())
            {
                float texel[3];

                if (!texture_system.texture(
                        m_texture_path, m_texture_options, uv[0], uv[1], 0.0f, 0.0f, 0.0f, 0.0f, 3, texel))
                {
                    failure = report_texture_failure(texture_system, m_texture_path);
                    result = Color3f(1.0f, 0.0f, 1.0f);
                    return false;
                }

                // All three channels are stored even for a scalar parameter;
                // evaluate_expressions() then uses the first, so the red channel drives it.
                result = Color3f(texel[0], texel[1], texel[2]);
                // The direct path converts with the fast approximation, while
                // TextureSeExprFunc::eval() uses the exact power. The same EXR file can thus give
                // slightly different values in texture("a.exr", $u, $v) and in a longer expression
                // around it.
                if (!m_raw_texture)
                    result = fast_linear_rgb_to_srgb(result);

                return true;
            }

            // These fields are the expression's inputs and must be set before evalFP(), which
            // calls back into Var::eval() and TextureSeExprFunc::eval().
            m_expression->m_texture_system = &texture_system;
            m_expression->m_u.m_value = uv[0];
            m_expression->m_v.m_value = uv[1];

            const double* value = m_expression->evalFP();

            // evalFP() returns numbers even when a lookup failed, so this text is the only sign of
            // it. The swap leaves the caller's previous message in m_failure; without the clear()
            // that follows, the next evaluation would be reported as failed too.
            if (!m_expression->m_failure.empty())
            {
                failure.swap(m_expression->m_failure);
                m_expression->m_failure.clear();
                result = Color3f(1.0f, 0.0f, 1.0f);
                return false;
            }

            result = m_want_vector
                ? Color3f(static_cast<float>(value[0]), static_cast<float>(value[1]), static_cast<float>(value[2]))
                : Color3f(static_cast<float>(value[0]));

            return true;
        }

        const char* get_name() const
        {
            return m_name;
        }

      private:
        const char*                         m_name;
        std::string                         m_expression_text;
        bool                                m_want_vector;
        bool                                m_is_constant;
        double                              m_constant[3];
        OIIO::ustring                       m_texture_path;
        mutable OIIO::TextureOpt            m_texture_options;
        bool                                m_raw_texture;
        // Null until prepare() and in a copy. Held by pointer because the bound expression refers
        // to m_u, m_v and the object itself, whose addresses must survive a move of the parameter.
        std::unique_ptr<SeLanterrowExpr>    m_expression;

        // texture("path", $u, $v), spaces allowed around every part, is looked up
        // without the expression evaluator.
        void find_direct_texture(const SearchPaths* search_paths)
        {
            const std::string text = trim_both(m_expression_text, " \r\n");

            std::vector<std::string> runs;
            // Splitting at parentheses turns texture("a.png", $u, $v) into two runs, the name and
            // the argument list. A trailing "* 2" adds a third run, and so do parentheses inside
            // the file name; such texts are left to the expression evaluator, which handles them
            // in full.
            tokenize(text, "()", runs);
            if (runs.size() != 2 || trim_both(runs[0]) != "texture")
                return;

            std::vector<std::string> args;
            tokenize(runs[1], ",", args);
            // The coordinates must be exactly $u and $v, since evaluate() passes the UV pair
            // unchanged: "$v * 2" does not match. A comma in the file name gives more than three
            // pieces and also falls back to the evaluator.
            if (args.size() != 3 || trim_both(args[1]) != "$u" || trim_both(args[2]) != "$v")
                return;

            // The path as KSeExpr reads the literal: one pair of quotes removed and the
            // escapes resolved, so that any file name a quoted literal can hold is found.
            const std::string literal = trim_both(args[0]);
            if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
                return;

            const std::string path = trim_both(unescape_seexpr_string(literal.substr(1, literal.size() - 2)));
            m_texture_path = qualify_texture_path(path, search_paths);
            m_raw_texture = !ends_with_exr(path);
            m_texture_options.swrap = OIIO::TextureOpt::WrapPeriodic;
            m_texture_options.twrap = OIIO::TextureOpt::WrapPeriodic;
            m_texture_options.rwrap = OIIO::TextureOpt::WrapPeriodic;
        }
    };
}

// The state behind the layer. Its implicit copy goes through DisneyLayerParam's copy constructor,
// so a copied layer arrives without expression objects.
struct DisneyMaterialLayer::Impl
{
    std::string                     m_layer_name;
    int                             m_layer_number;
    std::vector<DisneyLayerParam>   m_params;
    // Written by the const evaluate_expressions() when it fails and not reset by a later success,
    // so it is meaningful only right after a false result.
    mutable std::string             m_evaluation_error;

    Impl(const char* layer_name, const Dictionary& values)
      : m_layer_name(layer_name)
      , m_layer_number(from_string<int>(values.strings().get("layer_number")))
    {
        m_params.reserve(ParamCount);
        for (const char* name : ParamNames)
            m_params.emplace_back(name, values);
    }
};

UniqueID DisneyMaterialLayer::get_class_uid()
{
    return g_class_uid;
}

DisneyMaterialLayer::DisneyMaterialLayer(const char* layer_name, const Dictionary& values)
  : Entity(g_class_uid)
  , impl(new Impl(layer_name, values))
{
    get_parameters() = ParamArray(values);
}

DisneyMaterialLayer::DisneyMaterialLayer(const DisneyMaterialLayer& other)
  : Entity(g_class_uid, other.get_parameters())
  , impl(new Impl(*other.impl))
{
}

DisneyMaterialLayer& DisneyMaterialLayer::operator=(const DisneyMaterialLayer& other)
{
    if (this != &other)
    {
        // The copy is made before the old state is deleted: if it throws, the layer still owns its
        // previous state.
        Impl* copy = new Impl(*other.impl);
        delete impl;
        impl = copy;
        get_parameters() = other.get_parameters();
    }

    return *this;
}

DisneyMaterialLayer::DisneyMaterialLayer(DisneyMaterialLayer&& other) noexcept
  : Entity(g_class_uid, other.get_parameters())
  , impl(other.impl)
{
    // Ownership has passed to this object; with the pointer left in place, both destructors would
    // delete the same Impl.
    other.impl = nullptr;
}

DisneyMaterialLayer& DisneyMaterialLayer::operator=(DisneyMaterialLayer&& other) noexcept
{
    if (this != &other)
    {
        delete impl;
        impl = other.impl;
        other.impl = nullptr;
        get_parameters() = other.get_parameters();
    }

    return *this;
}

DisneyMaterialLayer::~DisneyMaterialLayer()
{
    delete impl;
}

void DisneyMaterialLayer::release()
{
    delete this;
}

bool DisneyMaterialLayer::operator<(const DisneyMaterialLayer& rhs) const
{
    // Names and contents play no part: two layers with the same number compare as equivalent, and
    // neither sorts before the other.
    return impl->m_layer_number < rhs.impl->m_layer_number;
}

const std::string& DisneyMaterialLayer::get_layer_name() const
{
    return impl->m_layer_name;
}

int DisneyMaterialLayer::get_layer_number() const
{
    return impl->m_layer_number;
}

bool DisneyMaterialLayer::prepare_expressions(const SearchPaths* search_paths)
{
    for (DisneyLayerParam& param : impl->m_params)
    {
        // Parameters after a failing one keep their earlier state, so a layer for which this
        // returns false is not ready to evaluate.
        if (!param.prepare(search_paths))
            return false;
    }

    return true;
}

// Reads the mask first, then the base colour, then the scalars, and stops at the first failure.
// Blending is done in place as each value arrives, so after a false result base_color and part of
// values may already include this layer.
bool DisneyMaterialLayer::evaluate_expressions(
    const ShadingPoint&             shading_point,
    const OIIOTextureSystem&        texture_system,
    Color3f&                        base_color,
    DisneyBRDFInputValues&          values) const
{
    OIIO::TextureSystem& ts = texture_system.get();
    const std::vector<DisneyLayerParam>& params = impl->m_params;
    Color3f value;

    // Every call overwrites the shared value, so a result has to be used or copied before the next
    // call, as is done with the mask.
    const auto eval = [&](const std::size_t index)
    {
        if (params[index].evaluate(shading_point, ts, value, impl->m_evaluation_error))
            return true;

        // The parameter has just stored the bare reason in this string; it is wrapped with the
        // parameter and layer names so that the message can be traced to its expression.
        impl->m_evaluation_error =
            std::string("the \"") + params[index].get_name() + "\" parameter of layer \"" +
            impl->m_layer_name + "\" failed: " + impl->m_evaluation_error;
        return false;
    };

    if (!eval(0))
        return false;

    // Clamping keeps the two blend weights between 0 and 1: a mask of 1.5 counts as 1. At 0 the
    // layer contributes nothing, so the other eleven expressions are skipped, and a missing
    // texture in one of them goes unreported at this point.
    const float mask = saturate(value[0]);
    if (mask == 0.0f)
        return true;

    if (!eval(1))
        return false;
    base_color = value * mask + base_color * (1.0f - mask);

    // Each scalar, clamped as its parameter allows, over its running value.
    struct Scalar
    {
        float DisneyBRDFInputValues::*  m_field;
        float                           m_min;
        float                           m_max;
    };

    const float Unbounded = std::numeric_limits<float>::infinity();

    // Row i belongs to ParamNames[i + 2], so the rows must keep the order of that table. Infinite
    // bounds let a value through unchanged, as for sheen; the lower bound of roughness turns an
    // expression value of 0 into 0.001 before blending.
    const Scalar Scalars[] =
    {
        { &DisneyBRDFInputValues::m_subsurface, 0.0f, 1.0f },
        { &DisneyBRDFInputValues::m_metallic, 0.0f, 1.0f },
        { &DisneyBRDFInputValues::m_specular, 0.0f, Unbounded },
        { &DisneyBRDFInputValues::m_specular_tint, 0.0f, 1.0f },
        { &DisneyBRDFInputValues::m_anisotropic, -1.0f, 1.0f },
        { &DisneyBRDFInputValues::m_roughness, 0.001f, 1.0f },
        { &DisneyBRDFInputValues::m_sheen, -Unbounded, Unbounded },
        { &DisneyBRDFInputValues::m_sheen_tint, 0.0f, 1.0f },
        { &DisneyBRDFInputValues::m_clearcoat, -Unbounded, Unbounded },
        { &DisneyBRDFInputValues::m_clearcoat_gloss, 0.0f, 1.0f }
    };

    for (std::size_t i = 0; i < sizeof(Scalars) / sizeof(Scalars[0]); ++i)
    {
        if (!eval(i + 2))
            return false;

        const Scalar& scalar = Scalars[i];
        float& running = values.*scalar.m_field;
        // The expression's value is clamped, not the blended sum. With a mask of 0.25, a metallic
        // value of 2.0 is first cut to 1.0, and over a running 0.4 gives 0.25 * 1.0 + 0.75 * 0.4 =
        // 0.55.
        running = mask * clamp(value[0], scalar.m_min, scalar.m_max) + (1.0f - mask) * running;
    }

    return true;
}

const std::string& DisneyMaterialLayer::get_evaluation_error() const
{
    return impl->m_evaluation_error;
}

DictionaryArray DisneyMaterialLayer::get_input_metadata()
{
    DictionaryArray metadata;

    metadata.push_back(make_input_metadata("layer_name", "Layer Name", "text", "required"));
    metadata.push_back(make_input_metadata("mask", "Mask", "colormap", "optional", "1.0"));

    struct Input
    {
        const char* m_name;
        const char* m_label;
        const char* m_use;
        const char* m_default;
    };

    // The names must match ParamNames, because get_default_values() uses them as keys for a
    // dictionary that the constructor can read back. The defaults are expression texts, not
    // numbers, hence the bracketed vector for the base colour.
    const Input Inputs[] =
    {
        { "base_color", "Base Color", "required", "[0.9, 0.9, 0.9]" },
        { "subsurface", "Subsurface", "optional", "0.0" },
        { "metallic", "Metallic", "optional", "0.0" },
        { "specular", "Specular", "optional", "0.0" },
        { "specular_tint", "Specular Tint", "optional", "0.0" },
        { "anisotropic", "Anisotropic", "optional", "0.0" },
        { "roughness", "Roughness", "optional", "0.1" },
        { "sheen", "Sheen", "optional", "0.0" },
        { "sheen_tint", "Sheen Tint", "optional", "0.0" },
        { "clearcoat", "Clearcoat", "optional", "0.0" },
        { "clearcoat_gloss", "Clearcoat Gloss", "optional", "1.0" }
    };

    for (const Input& input : Inputs)
    {
        Dictionary entity_types;
        // Only the base colour can be bound to a colour entity; the scalar inputs accept texture
        // instances alone.
        if (std::string(input.m_name) == "base_color")
            entity_types.insert("color", "Colors");
        entity_types.insert("texture_instance", "Texture Instances");

        metadata.push_back(
            make_colormap_input_metadata(input.m_name, input.m_label, input.m_use, input.m_default, entity_types));
    }

    return metadata;
}

std::string DisneyMaterialLayer::check_expression(const std::string& expression)
{
    // A temporary expression without search paths, so a relative texture path is taken as written.
    // The texture system stays null, which is fine here because nothing is evaluated.
    SeLanterrowExpr checked;
    checked.setDesiredReturnType(KSeExpr::ExprType().FP(3));
    checked.setExpr(expression);

    return checked.isValid() ? std::string() : checked.describe_errors();
}

Dictionary DisneyMaterialLayer::get_default_values()
{
    const DictionaryArray metadata = get_input_metadata();

    Dictionary values;

    for (std::size_t i = 0; i < metadata.size(); ++i)
    {
        const Dictionary& entry = metadata[i];
        // Entries without a default are left out. The metadata has no "layer_number" either, so a
        // caller must add one before building a layer from these values.
        if (entry.strings().exist("default"))
            values.insert(entry.strings().get<std::string>("name"), entry.strings().get<std::string>("default"));
    }

    return values;
}

}   // namespace renderer
