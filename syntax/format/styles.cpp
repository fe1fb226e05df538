/*
 * Looks up and lists styles by walking both tables, ours first: a name in both would resolve to
 * ours in FindStyle, yet appear twice in StyleNames, which sorts but drops no duplicates.
 */
#include "syntax/format/styles.h"

#include <algorithm>

#include "syntax/format/style_tables.h"

namespace murvex::syntax {

const StyleDef* FindStyle(std::string_view name) {
  for (const std::span<const StyleDef> table : {kOurStyles, kPygmentsStyles}) {
    for (const StyleDef& def : table) {
      if (def.name == name) return &def;
    }
  }
  return nullptr;
}

std::vector<std::string_view> StyleNames() {
  std::vector<std::string_view> names;
  for (const std::span<const StyleDef> table : {kOurStyles, kPygmentsStyles}) {
    for (const StyleDef& def : table) names.push_back(def.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace murvex::syntax
