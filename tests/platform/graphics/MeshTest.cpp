/*
 * Checks mesh data and the bookkeeping around it: version numbers, identity, validation, bounds,
 * winding, and data that is released and built again on demand. Setters raise the version on their
 * own, while writes through an edit reference have to be followed by markChanged(). Freezing
 * blocks both ways of changing a mesh, and that is what lets a mesh drop its arrays and have them
 * rebuilt by a stored function without a new version. The primitive tests also fix the orientation
 * of faces.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "platform/graphics/Mesh.h"
#include "platform/graphics/Primitives.h"

using namespace platform;

TEST(Mesh, EveryChangeBumpsTheVersion) {
    Mesh m("m");
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on one mesh and build on each other: the edit needs the colours set
    // earlier, recalculating normals uses the vertices and triangles, and clear comes last.
    const Case cases[] = {
        {"vertices",
         [&] {
             m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
         }},
        {"normals",
         [&] {
             m.setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
         }},
        {"colours",
         [&] {
             m.setColours({glm::vec4(1), glm::vec4(1), glm::vec4(1)});
         }},
        {"uvs",
         [&] {
             m.setUvs({{0, 0}, {1, 0}, {0, 1}});
         }},
        {"triangles",
         [&] {
             m.setTriangles({0, 2, 1});
         }},
        {"edit and mark",
         [&] {
             // Writing through the reference tells the mesh nothing; markChanged() must follow.
             m.editColours()[0].a = 0.5f;
             m.markChanged();
         }},
        {"recalculate normals", [&] { m.recalculateNormals(); }},
        {"clear", [&] { m.clear(); }},
    };
    for (const auto& c : cases) {
        uint64_t before = m.version();
        c.change();
        EXPECT_GT(m.version(), before) << c.what;
    }
}

TEST(Mesh, CopyHasItsOwnIdentity) {
    auto box = Primitives::box(glm::vec3(1));
    Mesh copy(*box);
    // The id belongs to the object and not to its contents, so equal data does not make two meshes
    // the same.
    EXPECT_NE(copy.id(), box->id());
    EXPECT_EQ(copy.vertices(), box->vertices());
    EXPECT_EQ(copy.triangles(), box->triangles());
}

TEST(Mesh, ValidateNamesTheProblem) {
    struct Case {
        std::vector<glm::vec3> v;
        std::vector<glm::vec3> n;
        std::vector<glm::vec4> c;
        std::vector<uint32_t> t;
        std::string expected;  // fragment, empty for valid
    };
    const std::vector<glm::vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Each bad case has a single fault, so the message can be tied to it. Normals and colours may
    // be absent, but if present they need one entry per vertex. Three vertices allow indices 0 to
    // 2, which makes 3 the first bad one.
    const Case cases[] = {
        {tri, {}, {}, {0, 1, 2}, ""},
        {tri, {{0, 1, 0}}, {}, {0, 1, 2}, "normal count"},
        {tri, {}, {glm::vec4(1)}, {0, 1, 2}, "colour count"},
        {tri, {}, {}, {0, 1}, "multiple of 3"},
        {tri, {}, {}, {0, 1, 3}, "index 3 out of range"},
        {{}, {}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        Mesh m;
        // The setters accept inconsistent data without complaint, since a mesh is filled one array
        // at a time; the problem is reported by validate().
        m.setVertices(c.v);
        m.setNormals(c.n);
        m.setColours(c.c);
        m.setTriangles(c.t);
        std::string got = m.validate();
        // An empty fragment would be found in any message, so a valid mesh has to be compared with
        // the empty string.
        if (c.expected.empty())
            EXPECT_EQ(got, "");
        else
            EXPECT_NE(got.find(c.expected), std::string::npos) << got;
    }
}

TEST(Mesh, BoundsFollowChanges) {
    auto m = Primitives::box(glm::vec3(2, 4, 6));
    EXPECT_EQ(m->bounds().min, glm::vec3(-1, -2, -3));
    EXPECT_EQ(m->bounds().max, glm::vec3(1, 2, 3));
    // The bounds were read above, so this also shows that an earlier result is not returned after
    // the vertices move.
    for (auto& v : m->editVertices()) v += glm::vec3(10, 0, 0);
    m->markChanged();
    EXPECT_EQ(m->bounds().center(), glm::vec3(10, 0, 0));
}

TEST(Primitives, FacesPointOutwardAndWindClockwiseFromOutside) {
    const std::shared_ptr<Mesh> meshes[] = {Primitives::box(glm::vec3(1, 2, 3)), Primitives::sphere(1.5f, 12),
                                            Primitives::cylinder(1, 2, 10), Primitives::plane(4, 4, 2, 2)};
    for (const auto& m : meshes) {
        // Stops the test on a bad mesh, because the loop below indexes the vertices without
        // checking.
        ASSERT_EQ(m->validate(), "") << m->name();
        const auto& v = m->vertices();
        const auto& t = m->triangles();
        glm::vec3 centre = m->bounds().center();
        for (size_t i = 0; i < t.size(); i += 3) {
            // The cross product points to the side from which the triangle is seen as clockwise in
            // these left-handed axes. For (0,0,0), (0,0,1), (1,0,0) it gives (0,1,0), which is up.
            glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            glm::vec3 mid = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
            // For the solid shapes, outward is away from the centre. In the flat plane that vector
            // would lie in the surface and give a dot product of 0, so up is used instead.
            glm::vec3 out = m->name() == "Plane" ? glm::vec3(0, 1, 0) : mid - centre;
            EXPECT_GT(glm::dot(face, out), 0) << m->name() << " triangle " << i / 3;
        }
    }
}

TEST(Primitives, RecalculatedNormalsOfAFlatGridPointUp) {
    auto m = Primitives::heightGrid(10, 10, 4, 4, [](float, float) { return 2.0f; });
    for (const auto& n : m->normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    // The height grows by 1 for each unit of x, so the unit normal is (-1, 1, 0) / sqrt(2).
    auto slope = Primitives::heightGrid(10, 10, 4, 4, [](float x, float) { return x; });
    // Rising towards +x: the normal leans towards -x.
    for (const auto& n : slope->normals()) EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-4f);
}

TEST(Mesh, AFrozenMeshRefusesEveryChange) {
    Mesh m("m");
    m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    m.setTriangles({0, 1, 2});
    m.freeze();
    const uint64_t version = m.version();
    EXPECT_THROW(m.setVertices({}), std::logic_error);
    EXPECT_THROW(m.setTriangles({}), std::logic_error);
    // The call itself throws, so no writable reference to frozen data is handed out.
    EXPECT_THROW(m.editVertices(), std::logic_error);
    EXPECT_THROW(m.markChanged(), std::logic_error);
    EXPECT_THROW(m.recalculateNormals(), std::logic_error);
    EXPECT_THROW(m.clear(), std::logic_error);
    EXPECT_THROW(m = Mesh("other"), std::logic_error);
    // Refused changes must leave the version alone, since nothing in the mesh has changed.
    EXPECT_EQ(m.version(), version);
    EXPECT_EQ(m.vertexCount(), 3);
    // A copy starts unfrozen, which is the way to get an editable version of a frozen mesh.
    Mesh copy(m);
    EXPECT_FALSE(copy.frozen());
    EXPECT_EQ(copy.vertices(), m.vertices());
}

TEST(Mesh, DroppedDataIsMadeAgainByTheFirstRead) {
    int made = 0;
    // Counts its own calls, so the test can tell which reads rebuild the data. The counter is
    // captured by reference and must outlive the meshes that keep this function.
    auto make = [&made] {
        ++made;
        auto m = std::make_shared<Mesh>("made");
        m->setVertices({{0, 0, 0}, {2, 0, 0}, {0, 1, 3}});
        m->setColours({glm::vec4(0.5f), glm::vec4(1), glm::vec4(0.25f)});
        m->setTriangles({0, 1, 2});
        return m;
    };
    Mesh plain("plain");
    plain.setVertices({{0, 0, 0}});
    EXPECT_THROW(plain.dropData(), std::logic_error) << "nothing could make it again";

    std::shared_ptr<Mesh> m = make();
    // Setting the function also freezes the mesh; otherwise a later edit would be lost when the
    // data is dropped and made again.
    m->setRemake(make);
    EXPECT_TRUE(m->frozen());
    const uint64_t id = m->id(), version = m->version();
    const Bounds bounds = m->bounds();
    m->dropData();
    EXPECT_TRUE(m->dataDropped());
    // The bounds and the identity stay; reading them makes nothing.
    EXPECT_EQ(m->bounds().min, bounds.min);
    EXPECT_EQ(m->bounds().max, bounds.max);
    EXPECT_EQ(m->id(), id);
    EXPECT_EQ(m->version(), version);
    // The one call so far is the test's own, which built the mesh.
    EXPECT_EQ(made, 1);

    // The first read of an array after the drop runs the function, taking the count from 1 to 2.
    EXPECT_EQ(m->triangles(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(m->dataDropped());
    // This calls the function directly for comparison, so it comes after the count has been
    // checked.
    EXPECT_EQ(m->vertices(), make()->vertices());
    EXPECT_EQ(m->colours()[2], glm::vec4(0.25f));
    EXPECT_EQ(m->version(), version) << "the same data is no change";
    EXPECT_TRUE(m->validate().empty());
}

TEST(Mesh, AMeshMadeWhenReadMakesNothingUntilItsArraysAreRead) {
    int made = 0;
    auto make = [&made] {
        ++made;
        auto m = std::make_shared<Mesh>("made");
        m->setVertices({{0, 0, 0}, {2, 0, 0}, {0, 1, 3}});
        m->setTriangles({0, 1, 2});
        return m;
    };
    // Must match what the function builds: the three vertices span (0,0,0) to (2,1,3). The mesh
    // answers with these bounds before any vertex exists.
    const Bounds box{{0, 0, 0}, {2, 1, 3}};
    std::shared_ptr<Mesh> m = Mesh::madeWhenRead("later", box, make);
    EXPECT_EQ(m->name(), "later");
    EXPECT_TRUE(m->frozen());
    EXPECT_TRUE(m->dataDropped());
    const uint64_t version = m->version();
    EXPECT_EQ(m->bounds().min, box.min);
    EXPECT_EQ(m->bounds().max, box.max);
    EXPECT_EQ(made, 0) << "the bounds given are the mesh's";

    // Asking for the vertex count already counts as reading the arrays, so it triggers the first
    // build.
    EXPECT_EQ(m->vertexCount(), 3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(m->version(), version);
    EXPECT_EQ(m->bounds().max, box.max);
    EXPECT_TRUE(m->validate().empty());
    // The function is kept after use, so the data can be dropped again and the next read builds it
    // a second time.
    m->dropData();
    EXPECT_EQ(m->triangles(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(made, 2);
}
