// The editor frame: it opens on a processor, and the snapshot shows the panel.
#include "editor_fixture.h"

namespace vk::test {

using EditorFrame = EditorFixture;

TEST_F(EditorFrame, OpensAtItsFixedSizeAndSavesASnapshot) {
    EXPECT_EQ(editor->getWidth(), VelkoraEditor::kWidth);
    EXPECT_EQ(editor->getHeight(), VelkoraEditor::kHeight);
    tick();
    const auto image = snapshot();
    save(image, "editor.png");
    EXPECT_EQ(image.getWidth(), 1400);
}

}  // namespace vk::test
