// The demo's pictures as the board programs that draw its scene have them: linked in
// (demo_images.cmake) and found by name, drawn onto the scene's images and decoded for its scaled
// sprite by the memory loaders, as the demo does from its files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board_output.h"
#include "demo_scene.h"
#include "embedded_files.h"
#include "tavrine.h"

// The linked-in picture of that size, "bmp" or "pcx"; a failed check and null when there is none.
inline const EmbeddedFile *EmbeddedPicture(tavrine_demo::ImageSize size, const char *extension) {
    return FindEmbedded(tavrine_demo::ImageFileName(size, extension).c_str());
}

// A Scene::PictureLoader of the linked-in pictures; `user` is the scene's layout.
inline int32_t LoadEmbeddedPicture(int picture, uint16_t *surface, void *user) {
    const tavrine_demo::Layout &l = *static_cast<const tavrine_demo::Layout *>(user);
    const EmbeddedFile *file = EmbeddedPicture(l.image, picture == 0 ? "bmp" : "pcx");
    if (file == nullptr) return 0;
    return picture == 0 ? Tavrine_LoadBMPFromMemory(file->bytes, file->size, surface)
                        : Tavrine_LoadPCXFromMemory(file->bytes, file->size, surface);
}

// Loads the scene's pictures and decodes its scaled sprite's into `scaled`, over `pixels`
// (`capacity` of them), which it then shows. False when anything could not be read or had no room.
inline bool StartDemoScene(tavrine_demo::Scene &scene, tavrine_demo::Layout layout,
                           uint16_t *pixels, size_t capacity, TavrineImage &scaled) {
    if (!scene.LoadPictures(LoadEmbeddedPicture, &layout)) return false;
    const tavrine_demo::ImageSize size = tavrine_demo::ScaledPictureSize(layout);
    const EmbeddedFile *file = EmbeddedPicture(size, "bmp");
    scaled = {pixels, nullptr, size.width, size.height, size.width};
    if (size_t(size.width) * size.height > capacity || file == nullptr ||
        Tavrine_LoadImageFromMemory(file->bytes, file->size, &scaled) == 0) {
        return false;
    }
    scene.SetScaledPicture(&scaled);
    return true;
}
