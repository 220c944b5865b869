#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace renderer
{

// The model names of the registrar's factories, in its order.
template <typename Registrar>
std::vector<std::string> get_model_names(const Registrar& registrar)
{
    const auto factories = registrar.get_factories();

    std::vector<std::string> names;
    for (std::size_t i = 0; i < factories.size(); ++i)
        names.emplace_back(factories[i]->get_model());

    return names;
}

// "invalid model "<model>"", with the model meant when one is close, then the models
// of that kind (a label such as "bsdf").
std::string describe_invalid_model(const std::string& model, const char* label, const std::vector<std::string>& models);

}   // namespace renderer
