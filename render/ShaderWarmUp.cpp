#include "render/ShaderWarmUp.h"

#include <cstdint>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/Mesh.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/Window.h"

namespace render {

void warmUpShaders(Renderer& renderer) {
    Window& window = renderer.window();
    window.beginFrame();
    const int width = window.width(), height = window.height();

    // What the first frame of a level draws: opaque meshes under the sky, in linear fog, lit by the
    // sun at their vertices, with vertex colours, ruts (the ground) or unlit (the markers). Lamps,
    // lines, particles, flares and see-through meshes each cost a compile of their own and are
    // left to the frame that first has them.
    ViewSetup view;
    view.projection = glm::perspective(glm::radians(60.0f), float(width) / float(height), 0.3f, 100.0f);
    view.background = BackgroundMode::Sky;
    view.fog.mode = FogMode::Linear;
    const std::vector<LightData> lights{LightData{}};

    platform::Mesh mesh("ShaderWarmUp");
    mesh.setVertices({{-1, 0, -5}, {1, 0, -5}, {0, 1, -5}});
    mesh.setTriangles({0, 1, 2});

    MeshStyle ruts, unlit;
    ruts.vertexColours = VertexColourUse::Ruts;
    unlit.lit = false;
    WorldRenderer& world = renderer.sceneRenderer().world();
    world.begin(view, lights);
    for (const MeshStyle& style : {MeshStyle{}, ruts, unlit}) world.drawMesh(mesh, glm::mat4(1), style);
    world.end();

    // The interface: fills, pictures (RGBA) and text (a one-channel atlas), one variant for all.
    const uint8_t coverage = 255;
    const Texture glyphs(Texture::Format::Alpha, 1, 1, &coverage);
    Canvas2D& canvas = renderer.canvasRenderer().canvas();
    canvas.begin(width, height);
    canvas.fillRect({0, 0, 4, 4}, glm::vec4(1), 1.0f);
    canvas.image(glyphs, {0, 0, 4, 4});
    canvas.end();

    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace render
