/*
 * Checks that aliases are snapshots and that names without a factory create nothing. Each factory
 * stamps its own label on the element it builds, so the label shows which factory a name led to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "property/filter_configuration.h"

namespace verifier {
namespace {

// An element that remembers which factory made it.
class NamedElement : public pipeline::Connectable {
public:
  explicit NamedElement(std::string name) : name(std::move(name)) {}
  std::string name;
};

// The lambda captures the label by value, so it outlives the temporary string passed in.
FilterConfiguration::Factory maker(const std::string& name) {
  return [name]() -> pipeline::Connectable* { return new NamedElement(name); };
}

// Owns and destroys the created element. The downcast holds because every factory registered in
// these tests comes from maker.
std::string made(const FilterConfiguration& config, const std::string& name) {
  std::unique_ptr<pipeline::Connectable> element(config.create(name));
  if (!element) return "null";
  return static_cast<NamedElement*>(element.get())->name;
}

TEST(FilterConfiguration, AliasCopiesTheFactoryOfTheMoment) {
  base::Ref<FilterConfiguration> config = new FilterConfiguration;
  config->registerFilter("local", maker("Local"));
  config->registerFilter("norm", maker("Difference"));
  config->alias("norm", "local");
  EXPECT_EQ(made(*config, "norm"), "Local");
  config->registerFilter("local", maker("Replaced"));
  EXPECT_EQ(made(*config, "norm"), "Local");  // the alias does not follow
  EXPECT_EQ(made(*config, "local"), "Replaced");
}

// Aliasing "missing" gives both names an empty factory; registering "missing" later fills that
// entry alone, and "copy" stays empty.
TEST(FilterConfiguration, UnknownNamesAndEmptyAliasesCreateNothing) {
  base::Ref<FilterConfiguration> config = new FilterConfiguration;
  EXPECT_EQ(made(*config, "never-registered"), "null");
  config->alias("copy", "missing");
  EXPECT_EQ(made(*config, "copy"), "null");
  EXPECT_EQ(made(*config, "missing"), "null");
  config->registerFilter("missing", maker("Late"));
  EXPECT_EQ(made(*config, "copy"), "null");
}

}  // namespace
}  // namespace verifier
