#pragma once

// The one way in which parameter sets cross between Python and the library: Python
// dicts of str, bool, int, float, vectors and nested dicts in, parameter sets of text
// out, and back with the text read as the most specific value it spells (for the
// parameters of entities and renders, only a value that gives the text back).

#include "python/pythoncommon.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class ParamArray; }

// Raise a Python error (TypeError, OverflowError) at the first value they cannot
// convert; nothing partly converted is returned.
foundation::Dictionary bpy_dict_to_dictionary(const bpy::dict& d);
renderer::ParamArray bpy_dict_to_param_array(const bpy::dict& d);

bpy::dict dictionary_to_bpy_dict(const foundation::Dictionary& dictionary);

// As dictionary_to_bpy_dict, but a text is read as a value only when the value converts
// back to the same text: a parameter set taken into Python and given back is unchanged.
bpy::dict param_array_to_bpy_dict(const renderer::ParamArray& params);

// Each element converted, keyed by its converted value under key (KeyError without it).
bpy::dict dictionary_array_to_bpy_dict(const foundation::DictionaryArray& array, const char* key);
bpy::list dictionary_array_to_bpy_list(const foundation::DictionaryArray& array);
