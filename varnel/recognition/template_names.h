// The names of the page templates of a template folder, as the layout
// library lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::recognition {

struct TemplateName {
    std::int16_t number = 0;  // the template's slot in its store
    std::string name;         // UTF-8
};

// The live templates of the store in folder, in slot order. Their count, or
// the library's negative code when the store cannot be read (no names then).
int ReadTemplateNames(const std::string& folder, std::vector<TemplateName>& names);

// The number of the first template of folder named name; -1 when there is
// none or the store cannot be read.
int FindTemplateNumber(const std::string& name, const std::string& folder);

}  // namespace varnel::recognition
