#include "GlHarness.h"
#include "GuiTestApp.h"

#include <memory>

// The GL harness (a window with its context) lives while the tests run.
int main(int argc, char** argv)
{
    std::unique_ptr<zivu::gltest::GlHarness> harness;
    return zivu::guitest::runGuiTests(
        argc, argv, [&] { harness = std::make_unique<zivu::gltest::GlHarness>(); }, [&] { harness.reset(); });
}
