"""Scripts that misuse the module: each mistake raises a Python exception that says what
is wrong, and the interpreter goes on. Cases that used to crash run in a fresh interpreter,
so that a crash fails the case instead of the suite."""

import os
import subprocess
import sys
import textwrap
import unittest

import lanterrow as lwr


def run_script(code, prelude=""):
    """The outcome of the code, after the prelude, run by a fresh interpreter with lanterrow imported as lwr."""
    env = dict(os.environ)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return subprocess.run(
        [sys.executable, "-X", "faulthandler", "-c",
         "import lanterrow as lwr\n" + textwrap.dedent(prelude) + textwrap.dedent(code)],
        capture_output=True, text=True, env=env, timeout=60)


# Prepended to the scripts of the cases below: a one-quad scene, its render, and the error
# messages logged by a call.
QUAD_SCENE = """
    def quad_mesh(name="quad"):
        mesh = lwr.MeshObject(name, {})
        for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)):
            mesh.push_vertex(lwr.Vector3f(x - 0.5, y - 0.5, -2))
        mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
        mesh.push_triangle(lwr.Triangle(0, 2, 3, 0))
        return mesh

    def quad_project(mesh):
        assembly = lwr.Assembly("assembly")
        name = mesh.get_name()
        assembly.objects().insert(mesh)
        assembly.object_instances().insert(
            lwr.ObjectInstance(name + "_inst", {}, name, lwr.Transformd(lwr.Matrix4d.identity()), {}))
        scene = lwr.Scene()
        scene.assemblies().insert(assembly)
        scene.assembly_instances().insert(lwr.AssemblyInstance("assembly_inst", {}, "assembly"))
        scene.cameras().insert(lwr.Camera("pinhole_camera", "camera", {"film_dimensions": "0.025 0.025", "focal_length": 0.035}))
        project = lwr.Project("quad")
        project.add_default_configurations()
        project.set_scene(scene)
        project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "8 8"}))
        return project

    def render_params(project):
        params = project.configurations()["final"].get_inherited_parameters()
        params["uniform_pixel_renderer"] = {"samples": 1}
        params["rendering_threads"] = 2
        return params

    def render(project, controller=None):
        return lwr.MasterRenderer(project, render_params(project), []).render(controller or lwr.DefaultRendererController())

    class Errors(lwr.ILogTarget):
        def __init__(self):
            lwr.ILogTarget.__init__(self)
            self.messages = []

        def write(self, category, file, line, header, message):
            if category == lwr.LogMessageCategory.Error:
                self.messages.append(message)

    def errors_of(call):
        target = Errors()
        lwr.global_logger().add_target(target)
        try:
            result = call()
        finally:
            lwr.global_logger().remove_target(target)
        return result, target.messages
"""


class TestMisuse(unittest.TestCase):
    def check_script(self, code, prelude=""):
        outcome = run_script(code, prelude)
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        return outcome.stdout

    def test_enumerations_take_the_values_of_a_c_int_only(self):
        enums = [name for name in dir(lwr) if isinstance(getattr(lwr, name), type) and hasattr(getattr(lwr, name), "names")]
        self.assertIn("ColorSpace", enums)
        printed = self.check_script("""
            import gc
            made = []
            for name in %r:
                enum = getattr(lwr, name)
                for value in (2 ** 31, -2 ** 31 - 1, 2 ** 64, -2 ** 64, 2 ** 200):
                    try:
                        made.append(enum(value))
                    except OverflowError as e:
                        assert str(e) == "lanterrow.%%s takes a 32-bit signed integer, not %%d" %% (name, value), e
                    else:
                        print(name, value, "was accepted")
                made += [enum(), enum(2 ** 31 - 1), enum(-2 ** 31), enum("1"), enum.from_bytes(b"\\1", "little")]
            print(lwr.ColorSpace(1) == lwr.ColorSpace.SRGB, lwr.ColorSpace(-2 ** 31) == -2 ** 31)
            del made
            gc.collect()
        """ % enums)
        self.assertEqual(printed, "True True\n")

    def test_a_dict_of_parameters_that_holds_itself_raises_recursion_error(self):
        printed = self.check_script("""
            import threading
            looped = {"x": 1}
            looped["inner"] = {"loop": looped}
            makers = [lambda: lwr.Configuration("c", looped), lambda: lwr.Frame("f", looped),
                      lambda: lwr.BSDF("lambertian_brdf", "b", {"reflectance": looped}),
                      lambda: lwr.Assembly("a").set_parameters(looped)]
            def make_all():
                for make in makers:
                    try:
                        make()
                    except RecursionError as e:
                        print(e)
            make_all()
            thread = threading.Thread(target=make_all)
            thread.start()
            thread.join()
            nested = deep = {}
            for _ in range(100):
                deep["a"] = {}
                deep = deep["a"]
            print(lwr.Configuration("c", nested).get_parameters() == nested)
        """)
        self.assertEqual(printed.splitlines(),
                         ["maximum recursion depth exceeded while converting nested dicts of parameters"] * 8 + ["True"])

    def test_assemblies_that_instance_themselves_raise_instead_of_recursing(self):
        printed = self.check_script("""
            project = lwr.Project.create_cornell_box()
            project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "4 4"}))
            scene = project.get_scene()
            box = scene.assemblies().values()[0]
            box.assemblies().insert(lwr.Assembly("inner"))
            inner = box.assemblies()["inner"]
            box.assembly_instances().insert(lwr.AssemblyInstance("inner_inst", {}, "inner"))
            print(box.compute_local_bbox() is not None)
            inner.assembly_instances().insert(lwr.AssemblyInstance("back", {}, box.get_name()))
            instance = scene.assembly_instances().values()[0]
            for call in (scene.compute_bbox, box.compute_local_bbox, instance.compute_parent_bbox):
                try:
                    call()
                except RuntimeError as e:
                    print(e)
            params = project.configurations()["final"].get_inherited_parameters()
            params["uniform_pixel_renderer"] = {"samples": 1}
            print(lwr.MasterRenderer(project, params, []).render(lwr.DefaultRendererController()))
        """)
        cycle = ('assembly "/scene/assembly" instances itself through assembly instance "/scene/assembly/inner/back": '
                 '/scene/assembly -> /scene/assembly/inner -> /scene/assembly')
        self.assertEqual(printed.splitlines(), ["True"] + [cycle] * 3 + ["False"])

    def test_chains_of_instances_deeper_than_a_render_follows_are_refused(self):
        printed = self.check_script("""
            import os, tempfile
            scene = lwr.Scene()
            # Bottom up, each assembly with its instance of the one before: a0 is one too many.
            for i in range(254, -1, -1):
                assembly = lwr.Assembly("a%d" % i)
                if i < 254:
                    assembly.assembly_instances().insert(lwr.AssemblyInstance("i", {}, "a%d" % (i + 1)))
                try:
                    scene.assemblies().insert(assembly)
                except ValueError as e:
                    print(e)
            scene.assembly_instances().insert(lwr.AssemblyInstance("top", {}, "a1"))
            scene.assemblies().insert(lwr.Assembly("b"))
            try:
                scene.assemblies()["b"].assembly_instances().insert(lwr.AssemblyInstance("j", {}, "a1"))
            except ValueError as e:
                print(e)
            print(sorted(scene.assemblies().keys())[:2], len(scene.assembly_instances()))

            # Top down, the chain grows by names found later: the walks refuse it.
            scene.assemblies()["a254"].assembly_instances().insert(lwr.AssemblyInstance("k", {}, "z"))
            scene.assemblies().insert(lwr.Assembly("z"))
            for call in (scene.compute_bbox, scene.assemblies()["a1"].compute_local_bbox):
                try:
                    call()
                except RuntimeError as e:
                    print(e)
            project = lwr.Project("chain")
            project.set_scene(scene)
            print(lwr.ProjectFileWriter().write(project, os.path.join(tempfile.mkdtemp(), "chain.lanterrow")))
        """)
        too_long = "would make a chain of assembly instances 255 assemblies long, more than the 254 that a render follows"
        too_deep = ('assembly "/scene/a1" instances assemblies more than 254 deep: '
                    'assembly instance "/scene/a254/k" places assembly "/scene/z" 255 deep')
        self.assertEqual(printed.splitlines(), [
            'inserting assembly "a0" ' + too_long,
            'inserting assembly instance "j" ' + too_long,
            "['a1', 'a10'] 1",
            too_deep, too_deep,
            "False"])

    def test_project_files_whose_assemblies_instance_each_other_are_refused(self):
        printed = self.check_script("""
            import os, tempfile
            def project(assemblies):
                return ('<project format_revision="31"><scene>' +
                        "".join('<assembly name="%s"><assembly_instance name="%s_inst" assembly="%s" /></assembly>' % (a, b, b)
                                for a, b in assemblies) +
                        '<assembly_instance name="inst" assembly="a" /></scene></project>')

            directory = tempfile.mkdtemp()
            for name, assemblies in [("self", [("a", "a")]), ("mutual", [("a", "b"), ("b", "a")])]:
                path = os.path.join(directory, name + ".lanterrow")
                with open(path, "w") as f:
                    f.write(project(assemblies))

                class Errors(lwr.ILogTarget):
                    def __init__(self):
                        lwr.ILogTarget.__init__(self)
                        self.messages = []
                    def write(self, category, file, line, header, message):
                        self.messages.append(message.replace(path, "<path>"))

                target = Errors()
                lwr.global_logger().add_target(target)
                read = lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
                lwr.global_logger().remove_target(target)
                print(name, read, [m for m in target.messages if "instances itself" in m])
        """)
        self.assertEqual(printed.splitlines(), [
            """self None ['while reading <path>, at line 1: assembly "/scene/a" instances itself through assembly instance """
            """"/scene/a/a_inst": /scene/a -> /scene/a.']""",
            """mutual None ['while reading <path>, at line 1: assembly "/scene/a" instances itself through assembly instance """
            """"/scene/b/a_inst": /scene/a -> /scene/b -> /scene/a.']"""])

    def test_triangles_that_index_past_their_mesh_fail_the_render_and_the_write(self):
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, tempfile
            NO = 4294967295

            def tex_coords_past(mesh):
                mesh.push_tex_coords(lwr.Vector2f(0, 0))
                mesh.set_triangle(0, lwr.Triangle(0, 1, 2, NO, NO, NO, 0, 0, 50000, 0))

            edits = [
                ("none", lambda mesh: None),
                ("vertex", lambda mesh: mesh.push_triangle(lwr.Triangle(0, 1, 100000, 0))),
                ("normal", lambda mesh: mesh.set_triangle(0, lwr.Triangle(0, 1, 2, 0, 1, 50000, 0, 0, 0, 0))),
                ("texture coordinates", tex_coords_past),
                ("element", lambda mesh: setattr(mesh.get_triangle(1), "m_v2", 123456)),
            ]
            directory = tempfile.mkdtemp()
            for name, edit in edits:
                mesh = quad_mesh()
                edit(mesh)
                for extension in ("obj", "binarymesh"):
                    path = os.path.join(directory, name + "." + extension)
                    written, messages = errors_of(lambda: lwr.MeshObjectWriter.write(mesh, "quad", path))
                    print(name, extension, written, os.path.exists(path), [m.replace(path, "<path>") for m in messages])
                print(name, *errors_of(lambda: render(quad_project(mesh))))

            empty = lwr.MeshObject("empty", {})
            empty.push_triangle(lwr.Triangle(0, 1, 2, 0))
            project = quad_project(quad_mesh())
            assembly = project.get_scene().assemblies()["assembly"]
            assembly.objects().insert(empty)
            assembly.object_instances().insert(
                lwr.ObjectInstance("empty_inst", {}, "empty", lwr.Transformd(lwr.Matrix4d.identity()), {}))
            print("no vertices", *errors_of(lambda: render(project)))
        """)
        mesh = 'mesh object "/scene/assembly/quad": '
        self.assertEqual(printed.splitlines(), [
            "none obj True True []", "none binarymesh True True []", "none True []"] + [
            line
            for name, problem in [
                ("vertex", "triangle 2 names vertex 100000, but the mesh has 4 vertices"),
                ("normal", "triangle 0 names normal 0, but the mesh has 0 normals"),
                ("texture coordinates", "triangle 0 names texture coordinates 50000, but the mesh has 1 texture coordinates"),
                ("element", "triangle 1 names vertex 123456, but the mesh has 4 vertices")]
            for line in [
                "%s obj False False ['failed to write mesh file <path>: %s.']" % (name, problem),
                "%s binarymesh False False ['failed to write mesh file <path>: %s.']" % (name, problem),
                "%s False ['%s%s.']" % (name, mesh, problem)]] + [
            """no vertices False ['mesh object "/scene/assembly/empty": triangle 0 names vertex 0, but the mesh has 0 vertices.']"""])

    def test_a_second_renderer_of_a_project_being_rendered_refuses_to_render(self):
        # The first render waits in its controller until the second one has been tried.
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import threading
            project = quad_project(quad_mesh())
            started, tried, results = threading.Event(), threading.Event(), []

            class Holding(lwr.IRendererController):
                def __init__(self):
                    lwr.IRendererController.__init__(self)
                def on_rendering_begin(self): pass
                def on_rendering_success(self): pass
                def on_rendering_abort(self): pass
                def on_frame_begin(self):
                    started.set()
                    tried.wait()
                def on_frame_end(self): pass
                def on_progress(self): pass
                def get_status(self): return lwr.IRenderControllerStatus.ContinueRendering

            first = threading.Thread(target=lambda: results.append(render(project, Holding())))
            first.start()
            started.wait()
            try:
                print(render(project))
            except RuntimeError as e:
                print(e)
            tried.set()
            first.join()
            print(results, render(project))
        """)
        self.assertEqual(printed.splitlines(), [
            'Project "quad" is already being rendered by another lanterrow.MasterRenderer: one render at a time.',
            "[True] True"])

    def test_a_shader_group_being_rendered_refuses_its_edits_from_another_thread(self):
        # The render builds the group's OSL code, which its rendering threads run and its
        # edits would free: tried over and over from this thread while the project renders,
        # on one core, each is refused until the render ends.
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, threading
            os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
            source = "surface matte() { Ci = diffuse(N); }"
            mesh = quad_mesh()
            mesh.push_material_slot("material")
            project = quad_project(mesh)
            project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "64 64", "tile_size": "8 8"}))
            assembly = project.get_scene().assemblies()["assembly"]
            group = lwr.ShaderGroup("group")
            group.add_source_shader("surface", "matte", "layer", source, {})
            assembly.shader_groups().insert(group)
            group = assembly.shader_groups().get_by_name("group")
            assembly.surface_shaders().insert(lwr.SurfaceShader("physical_surface_shader", "physical_shader"))
            assembly.materials().insert(
                lwr.Material("osl_material", "material", {"osl_surface": "group", "surface_shader": "physical_shader"}))
            instances = assembly.object_instances()
            instances.remove(instances[0])
            instances.insert(lwr.ObjectInstance(
                "quad_inst", {}, "quad", lwr.Transformd(lwr.Matrix4d.identity()), {"material": "material"}))

            # The edits begin with the render, before it builds the group, and end before
            # the render does.
            class Watched(lwr.IRendererController):
                def __init__(self):
                    lwr.IRendererController.__init__(self)
                    self.begun, self.done, self.tried = threading.Event(), threading.Event(), threading.Event()
                def on_rendering_begin(self): self.begun.set()
                def on_rendering_success(self):
                    self.done.set()
                    self.tried.wait()
                def on_rendering_abort(self): self.on_rendering_success()
                def on_frame_begin(self): pass
                def on_frame_end(self): pass
                def on_progress(self): pass
                def get_status(self): return lwr.IRenderControllerStatus.ContinueRendering

            params = render_params(project)
            params["uniform_pixel_renderer"] = {"samples": 64}
            controller, results = Watched(), []
            renderer = lwr.MasterRenderer(project, params, [])
            rendering = threading.Thread(target=lambda: results.append(renderer.render(controller)))
            rendering.start()
            controller.begun.wait()
            edits = [group.clear,
                     lambda: group.add_source_shader("surface", "matte", "layer", source, {}),
                     lambda: group.add_shader("surface", "matte", "other", {}),
                     lambda: group.add_connection("layer", "Ci", "other", "Ci")]
            accepted, refusals = 0, set()
            while not controller.done.is_set():
                for edit in edits:
                    try:
                        edit()
                        accepted += 1
                    except RuntimeError as e:
                        refusals.add(str(e))
            controller.tried.set()
            rendering.join()
            print(results, accepted, *refusals)

            # Between renders, the group changes.
            group.clear()
            group.add_source_shader("surface", "matte", "layer", source, {})
            print(renderer.render(lwr.DefaultRendererController()))
        """)
        self.assertEqual(printed.splitlines(), [
            '[True] 0 Project "quad" is being rendered: its scene, frame and display change only between renders.',
            "True"])

    def test_assemblies_nest_at_most_as_deep_as_a_project_file_holds_them(self):
        # Elements nest at most 256 deep in a project file: the project's, the scene's, then
        # 254 levels of assemblies.
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, tempfile

            # The parent followed by the assemblies nested in it, until one is refused.
            def chain(parent, count, first=0):
                assemblies = [parent]
                for i in range(first, first + count):
                    try:
                        assemblies[-1].assemblies().insert(lwr.Assembly("a%d" % i))
                    except ValueError as e:
                        print(i, e)
                        break
                    assemblies.append(assemblies[-1].assemblies()["a%d" % i])
                return assemblies

            # Freed without recursing 300,000 deep, since the chain is refused beyond the bound.
            root = lwr.Assembly("root")
            chain(root, 300000)
            del root

            directory = tempfile.mkdtemp()
            project = quad_project(quad_mesh())
            assemblies = chain(project.get_scene().assemblies()["assembly"], 253)
            deepest = assemblies[-1]

            # A chain built on its own, 4 deep, inserted 252 deep.
            detached = lwr.Assembly("detached")
            chain(detached, 3, 1000)
            try:
                assemblies[-4].assemblies().insert(detached)
            except ValueError as e:
                print(e)

            def write(name):
                path = os.path.join(directory, name + ".lanterrow")
                written, messages = errors_of(lambda: lwr.ProjectFileWriter().write(project, path))
                read = lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
                print(name, written, os.path.exists(path), read is not None, [m.replace(path, "<path>") for m in messages])

            write("deepest")
            print(render(project))
            deepest.set_parameters({"p": {"q": 1}})
            write("parameters")
            deepest.set_parameters({})
            deepest.bsdfs().insert(lwr.BSDF("lambertian_brdf", "bsdf", {}))
            write("bsdf")
            print(sorted(os.listdir(directory)))
        """)
        lines = printed.splitlines()
        deep = "more than 254 deep, which no project file can hold"
        self.assertEqual(lines[:4], [
            '253 inserting assembly "a253" would nest assembly "a253" %s' % deep,
            'inserting assembly "detached" would nest assembly "a1002" %s' % deep,
            "deepest True True True []",
            "True"])
        refused = "False False False ['failed to write project file <path>: element <%s> would be nested %d deep, " \
                  "but the reader refuses elements nested more than 256 deep.']"
        self.assertEqual(lines[4:], [
            "parameters " + refused % ('parameters name="p"', 257),
            "bsdf " + refused % ('bsdf name="bsdf"', 257),
            "['deepest.lanterrow', 'quad.binarymesh']"])

    def test_parameter_paths_nest_at_most_as_deep_as_a_project_file_holds_them(self):
        # A configuration's parameters nest inside the project's, the configurations' and the
        # configuration's elements.
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, tempfile
            project = quad_project(quad_mesh())
            final = project.configurations()["final"]
            for parts in (100000, 254, 253):
                try:
                    final.insert_path(".".join("k%d" % i for i in range(parts)), 1)
                    print(parts, "inserted")
                except ValueError as e:
                    print(e)
            print(len(final.get_parameters()), len(final.get_inherited_parameters()))
            path = os.path.join(tempfile.mkdtemp(), "paths.lanterrow")
            print(lwr.ProjectFileWriter().write(project, path))
            read = lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
            print(read.configurations()["final"].get_parameters() == final.get_parameters())
        """)
        self.assertEqual(printed.splitlines(), [
            "a parameter path of 100000 parts would nest parameters more than 253 deep, which no project file can hold",
            "a parameter path of 254 parts would nest parameters more than 253 deep, which no project file can hold",
            "253 inserted", "1 10", "True", "True"])

    def test_texts_holding_a_nul_character_raise_value_error(self):
        # The library would take the text up to the NUL: "a" for "a\0b".
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, tempfile
            directory = tempfile.mkdtemp()
            project = quad_project(quad_mesh())
            render(project)
            calls = [
                lambda: lwr.Assembly("a\\0b"),
                lambda: lwr.Assembly("a").set_name("a\\0b"),
                lambda: lwr.BSDF("lambertian_brdf", "b", {"reflectance\\0x": 1}),
                lambda: lwr.Texture("disk_texture_2d", "t", {"filename": "a\\0b.png"}, []),
                lambda: project.get_frame().write_main_image(os.path.join(directory, "a\\0b.png")),
                lambda: lwr.MeshObjectWriter.write(quad_mesh(), "quad", os.path.join(directory, "a\\0b.obj")),
                lambda: lwr.ProjectFileWriter().write(project, os.path.join(directory, "a\\0b.lanterrow")),
                lambda: lwr.ProjectFileReader().read("a\\0b.lanterrow", None),
                lambda: project.get_scene().assemblies()["assembly\\0x"],
            ]
            for call in calls:
                try:
                    print(call())
                except ValueError as e:
                    print(e)
            print(os.listdir(directory))
        """)
        self.assertEqual(printed.splitlines(), [
            "name must not contain a NUL character", "name must not contain a NUL character",
            "parameter name must not contain a NUL character", 'parameter "filename" must not contain a NUL character',
            "file_path must not contain a NUL character", "filename must not contain a NUL character",
            "path must not contain a NUL character", "project_path must not contain a NUL character",
            "name must not contain a NUL character", "[]"])

    def test_an_entity_renamed_in_its_collection_is_found_under_its_new_name_only(self):
        printed = self.check_script("""
            scene = lwr.Scene()
            for container, make in [(scene.assemblies(), lambda name: lwr.Assembly(name)),
                                    (scene.cameras(), lambda name: lwr.Camera("pinhole_camera", name, {}))]:
                for name in ("old", "other"):
                    container.insert(make(name))
                container.get_by_name("old").set_name("new")
                print(container.get_by_name("new").get_name(), container.get_by_name("old"))
                try:
                    container.get_by_name("other").set_name("new")
                except RuntimeError as e:
                    print(e, container.get_by_name("other").get_name())
                container.get_by_name("new").set_name("new")
                container.insert(make("old"))
                try:
                    container.insert(make("new"))
                except RuntimeError as e:
                    print(e, len(container))
        """)
        self.assertEqual(printed.splitlines(), [
            "new None", "Entity new already exists other", "Entity new already exists 3"] * 2)

    def test_a_configuration_cannot_be_based_on_itself(self):
        printed = self.check_script("""
            project = lwr.Project("p")
            project.add_default_configurations()
            final, interactive = project.configurations()["final"], project.configurations()["interactive"]
            for config, base in [(final, final), (interactive, final), (final, interactive)]:
                try:
                    config.set_base(base)
                    print("based", config.get_name(), "on", base.get_name())
                except ValueError as e:
                    print(e)
            print(final.get_base().get_name(), len(final.get_inherited_parameters()))
        """)
        self.assertEqual(printed.splitlines(), [
            'configuration "final" cannot be based on configuration "final": the bases would form a cycle',
            "based interactive on final",
            'configuration "final" cannot be based on configuration "interactive": the bases would form a cycle',
            "base_final 9"])

    def test_a_tile_of_more_bytes_than_a_size_counts_raises_overflow_error(self):
        printed = self.check_script("""
            for args in [(2 ** 32, 2 ** 32, 1, lwr.PixelFormat.UInt8), (2 ** 31, 2 ** 31, 4, lwr.PixelFormat.Double),
                         (1, 1, 2 ** 63, lwr.PixelFormat.Half)]:
                try:
                    print(lwr.Tile(*args).get_size())
                except OverflowError as e:
                    print(e)
            print(lwr.Tile(3, 2, 4, lwr.PixelFormat.Half).get_size())
        """)
        self.assertEqual(printed.splitlines(), [
            "a tile of 4294967296 x 4294967296 pixels of 1 x 1 bytes holds more bytes than a size can count",
            "a tile of 2147483648 x 2147483648 pixels of 4 x 8 bytes holds more bytes than a size can count",
            "a tile of 1 x 1 pixels of 9223372036854775808 x 2 bytes holds more bytes than a size can count",
            "48"])

    def test_a_log_target_may_use_the_logger_and_the_library_in_its_write(self):
        # Each of these used to wait forever for the logger's lock, which the write holds.
        printed = self.check_script("""
            logger = lwr.global_logger()

            class Target(lwr.ILogTarget):
                def __init__(self, action):
                    lwr.ILogTarget.__init__(self)
                    self.action, self.messages = action, []

                def write(self, category, file, line, header, message):
                    self.messages.append(message)
                    self.action(self)

            def missing():
                return lwr.ProjectFileReader().read("/nonexistent/missing.lanterrow", None)

            recorder = Target(lambda target: None)
            actions = [
                ("logs", lambda target: missing()),
                ("destroys a project", lambda target: lwr.Project.create_cornell_box()),
                ("changes the logger", lambda target: (logger.set_format(lwr.LogMessageCategory.Error, "{message}"),
                                                       logger.get_verbosity_level(), logger.reset_all_formats())),
                ("adds a target", lambda target: logger.add_target(recorder)),
                ("removes itself", lambda target: logger.remove_target(target)),
            ]
            for name, action in actions:
                target = Target(action)
                logger.add_target(target)
                missing()
                logger.remove_target(target)
                print(name, len(target.messages) > 0)
            logger.remove_target(recorder)
            print("added", len(recorder.messages) > 0)
            for category in (lwr.LogMessageCategory(99), lwr.LogMessageCategory(-1)):
                for call in (logger.get_format, logger.reset_format, lambda c: logger.set_format(c, "{message}")):
                    try:
                        call(category)
                    except ValueError as e:
                        print(e)
        """)
        self.assertEqual(printed.splitlines(), [
            "logs True", "destroys a project True", "changes the logger True", "adds a target True",
            "removes itself True", "added True"]
            + ["category must be a member of lanterrow.LogMessageCategory, not 99"] * 3
            + ["category must be a member of lanterrow.LogMessageCategory, not -1"] * 3)

    def test_a_project_being_written_refuses_other_writes_renders_and_edits(self):
        # Two writes of one project at once rebased each other's paths: the second failed or
        # the process ended in std::terminate. A write holds its project until it returns.
        printed = self.check_script(prelude=QUAD_SCENE, code="""
            import os, shutil, tempfile, threading
            directory = tempfile.mkdtemp()
            meshes = 200
            project = quad_project(quad_mesh())
            assembly = project.get_scene().assemblies()["assembly"]
            for i in range(meshes - 1):
                assembly.objects().insert(quad_mesh("m%d" % i))
            source = os.path.join(directory, "source.lanterrow")
            lwr.ProjectFileWriter().write(project, source)

            def read(path):
                read = lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
                return len(read.get_scene().assemblies()["assembly"].objects()) if read else None

            def outcome(call):
                try:
                    return call()
                except RuntimeError as e:
                    return str(e)

            def refused(project):
                return 'Project "%s" is being written: it is edited, rendered and written only between writes.' % project.get_name()

            def write(project, folder, extension):
                os.makedirs(os.path.join(directory, folder), exist_ok=True)
                path = os.path.join(directory, folder, "out" + extension)
                return lambda: lwr.ProjectFileWriter().write(project, path), path

            # Two threads, each writing the project over and over.
            for extension in (".lanterrow", ".lanterrowz"):
                project = lwr.ProjectFileReader().read(source, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
                writes = [write(project, "%s%d" % (extension, i), extension) for i in range(2)]
                outcomes = [[], []]
                def loop(i):
                    for _ in range(8):
                        outcomes[i].append(outcome(writes[i][0]))
                threads = [threading.Thread(target=loop, args=(i,)) for i in range(2)]
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join()
                # Each write is done or refused, and what is done reads back.
                print(extension, set(sum(outcomes, [])) - {True, refused(project)},
                      {read(path) for (_, path), done in zip(writes, outcomes) if True in done})

            # While a log target holds a write, other threads' writes, render and edits.
            class Holding(lwr.ILogTarget):
                def __init__(self):
                    lwr.ILogTarget.__init__(self)
                    self.held, self.tried = threading.Event(), threading.Event()
                def write(self, category, file, line, header, message):
                    if message.startswith("writing project file") and not self.held.is_set():
                        self.held.set()
                        self.tried.wait(10)

            project = quad_project(quad_mesh())
            mesh = project.get_scene().assemblies()["assembly"].objects().get_by_name("quad")
            renderer = lwr.MasterRenderer(project, render_params(project), [])
            tries = [
                ("write", write(project, "other", ".lanterrow")[0]),
                ("packed write", write(project, "other", ".lanterrowz")[0]),
                ("render", lambda: renderer.render(lwr.DefaultRendererController())),
                ("edit a mesh", lambda: mesh.push_vertex(lwr.Vector3f(0, 0, 0))),
                ("set the path", lambda: project.set_path(os.path.join(directory, "moved.lanterrow"))),
                ("rename the project", lambda: project.set_name("renamed")),
                ("edit a configuration", lambda: project.configurations()["final"].insert_path("pt.max_bounces", 2)),
                ("add configurations", project.add_default_configurations),
                ("insert a configuration", lambda: project.configurations().insert(lwr.Configuration("extra", {}))),
                ("replace the scene", lambda: project.set_scene(lwr.Scene())),
            ]
            for extension in (".lanterrow", ".lanterrowz"):
                target = Holding()
                lwr.global_logger().add_target(target)
                held, path = write(project, "held" + extension, extension)
                results = []
                thread = threading.Thread(target=lambda: results.append(outcome(held)))
                thread.start()
                target.held.wait()
                for name, call in tries:
                    print(extension, name, outcome(call))
                target.tried.set()
                thread.join()
                lwr.global_logger().remove_target(target)
                print(extension, results, read(path), mesh.get_vertex_count(), project.get_name())
            print(renderer.render(lwr.DefaultRendererController()))
            shutil.rmtree(directory)
        """)
        refusal = 'Project "%s" is being written: it is edited, rendered and written only between writes.'
        tries = ["write", "packed write", "render", "edit a mesh", "set the path", "rename the project",
                 "edit a configuration", "add configurations", "insert a configuration", "replace the scene"]
        expected = [".lanterrow set() {200}", ".lanterrowz set() {200}"]
        for extension in (".lanterrow", ".lanterrowz"):
            expected += ["%s %s %s" % (extension, name, refusal % "quad") for name in tries]
            expected.append("%s [True] 1 4 quad" % extension)
        self.assertEqual(printed.splitlines(), expected + ["True"])


if __name__ == "__main__":
    unittest.main()
