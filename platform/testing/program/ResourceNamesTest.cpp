// Built into each program's test executable, which links the resources that program does (see
// tw_program_resources): no name among them is given twice, or the program would refuse to start.
#include "platform/graphics/ResourceCheck.h"

#include <gtest/gtest.h>

TEST(ResourceNames, NoCompiledInResourceIsGivenTwice)
{
    try {
        CheckResourceNames();
    } catch (const EDuplicateResource& E) {
        ADD_FAILURE() << E.Message();
    }
}
