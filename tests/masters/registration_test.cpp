// The master-file windows register under their form class names.

#include "masters/forms/registermasterforms.h"
#include "platform/ui/registry.h"

#include <gtest/gtest.h>

// A second RegisterMasterForms call on the same registry must leave the class list exactly as
// after the first, with no name added twice and none dropped.
TEST(MasterForms, RegisteringTwiceKeepsOneOpenerPerClass)
{
    ui::WindowRegistry registry;
    RegisterMasterForms(registry);
    const QStringList once = registry.formClasses();
    RegisterMasterForms(registry);
    EXPECT_EQ(registry.formClasses(), once);
    // Every registered class name must start with Tfrm, and a failure prints the offending name.
    for (const QString& c : once) EXPECT_TRUE(c.startsWith(QLatin1String("Tfrm"))) << c.toStdString();
}
