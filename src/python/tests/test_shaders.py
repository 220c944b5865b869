import os
import tempfile
import unittest

import lanterrow as lwr

from test_project import recorded, silently

STDOSL = os.path.join(os.path.dirname(lwr.__file__), "..", "..", "..", "shaders", "stdosl.h")

SOURCE = """
shader lw_python_test(
    float Kd = 0.8 [[ string help = "diffuse weight" ]],
    color tint = color(1, 0.5, 0.25),
    output color Cout = 0)
    [[ string help = "a shader of the Python tests" ]]
{
    Cout = tint * Kd;
}
"""


class TestShaderCompiler(unittest.TestCase):
    def test_compiled_source_opens_in_the_query_with_its_name_and_parameters(self):
        compiler = lwr.ShaderCompiler(STDOSL)
        compiler.add_option("-O2")
        bytecode = compiler.compile_buffer(SOURCE)
        self.assertIsInstance(bytecode, str)

        query = lwr.ShaderQuery()
        self.assertIs(query.open_bytecode(bytecode), True)
        self.assertEqual((query.get_shader_name(), query.get_shader_type(), query.get_num_params()),
                         ("lw_python_test", "shader", 3))

        kd, tint, cout = (query.get_param_info(i) for i in range(3))
        self.assertEqual((kd["name"], kd["type"], kd["default"], kd["isoutput"], kd["isarray"]),
                         ("Kd", "float", 0.8, False, False))
        self.assertEqual(kd["metadata"]["help"], {"name": "help", "type": "string", "value": "diffuse weight"})
        self.assertEqual((tint["type"], str(tint["default"])), ("color", "1 0.5 0.25"))
        self.assertNotIn("metadata", tint)
        self.assertIs(cout["isoutput"], True)
        self.assertEqual(query.get_metadata()["help"]["value"], "a shader of the Python tests")
        with self.assertRaises(IndexError):
            query.get_param_info(3)

    def test_source_that_does_not_compile_gives_none_with_the_compilers_error(self):
        compiler = lwr.ShaderCompiler(STDOSL)
        result, messages = recorded(lambda: compiler.compile_buffer("shader s() { Ci = diffuse(N) }"))
        self.assertIsNone(result)
        self.assertTrue(any("syntax error" in message for _, message in messages), messages)

    def test_text_arguments(self):
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler(b"stdosl.h")
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler("stdosl.h").compile_buffer(b"shader s() {}")


class TestShaderQuery(unittest.TestCase):
    def test_opening_a_shader_it_cannot_find_fails_and_knows_no_shader(self):
        for query in (lwr.ShaderQuery(), lwr.ShaderQuery("/shaders"), lwr.ShaderQuery(["/a", "/b"]), lwr.ShaderQuery([])):
            with self.subTest(query=query):
                result, messages = recorded(lambda: query.open("lw_no_such_shader"))
                self.assertIs(result, False)
                self.assertTrue(any("lw_no_such_shader" in message for _, message in messages), messages)
                self.assertIs(recorded(lambda: query.open_bytecode("shader s"))[0], False)
                self.assertEqual((query.get_shader_name(), query.get_shader_type(), query.get_num_params()), ("", "", 0))
                self.assertEqual(query.get_metadata(), {})
                with self.assertRaises(IndexError):
                    query.get_param_info(0)

    def test_a_shader_on_several_search_paths_is_found_in_list_order(self):
        compiler = lwr.ShaderCompiler(STDOSL)
        with tempfile.TemporaryDirectory() as directory:
            folders = [os.path.join(directory, name) for name in ("a", "b")]
            for count, folder in enumerate(folders, 1):
                os.mkdir(folder)
                parameters = ", ".join("float p%d = 0" % i for i in range(count))
                with open(os.path.join(folder, "lw_order.oso"), "w") as f:
                    f.write(compiler.compile_buffer("shader lw_order(%s) { }" % parameters))
            for paths, count in ((folders, 1), (folders[::-1], 2), (folders[1:], 2)):
                with self.subTest(paths=paths):
                    query = lwr.ShaderQuery(paths)
                    self.assertIs(query.open("lw_order"), True)
                    self.assertEqual(query.get_num_params(), count)

    def test_search_paths_must_be_text(self):
        with self.assertRaises(TypeError) as raised:
            lwr.ShaderQuery(["/a", None])
        self.assertEqual(str(raised.exception), "Incompatible type. Only strings accepted.")
        with self.assertRaises(TypeError):
            lwr.ShaderQuery(b"/a")

    def test_a_shader_is_found_in_the_search_paths_only(self):
        code = lwr.ShaderCompiler(STDOSL).compile_buffer(SOURCE)
        with tempfile.TemporaryDirectory() as directory:
            for folder in ("shaders", "outside"):
                os.makedirs(os.path.join(directory, folder))
                with open(os.path.join(directory, folder, folder + ".oso"), "w") as f:
                    f.write(code)
            shaders = os.path.join(directory, "shaders")
            self.assertIs(silently(lambda: lwr.ShaderQuery(shaders).open("shaders")), True)
            cwd = os.getcwd()
            os.chdir(os.path.join(directory, "outside"))
            try:
                cases = [
                    (shaders, os.path.join(directory, "outside", "outside"), "only a name inside the search paths"),
                    (shaders, "../outside/outside", "only a name inside the search paths"),
                    (shaders, "outside", "no search path holds"),
                    ("", "outside", "no search path holds")]
                for search_path, name, message in cases:
                    with self.subTest(search_path=search_path, name=name):
                        query = lwr.ShaderQuery(search_path)
                        result, messages = recorded(lambda: query.open(name))
                        self.assertIs(result, False)
                        self.assertEqual(query.get_shader_name(), "")
                        self.assertTrue(any(message in m for _, m in messages), messages)
            finally:
                os.chdir(cwd)


if __name__ == "__main__":
    unittest.main()
