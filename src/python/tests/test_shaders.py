import unittest

import lanterrow as lwr

from test_project import recorded


class TestShaderCompiler(unittest.TestCase):
    def test_compiling_fails_without_an_osl_runtime(self):
        compiler = lwr.ShaderCompiler("stdosl.h")
        compiler.add_option("-O2")
        compiler.clear_options()
        result, messages = recorded(lambda: compiler.compile_buffer("shader s() {}"))
        self.assertIsNone(result)
        self.assertTrue(any("this build has no OSL runtime" in message for _, message in messages), messages)

    def test_text_arguments(self):
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler(b"stdosl.h")
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler("stdosl.h").compile_buffer(b"shader s() {}")


class TestShaderQuery(unittest.TestCase):
    def test_opening_fails_without_an_osl_runtime(self):
        for query in (lwr.ShaderQuery(), lwr.ShaderQuery("/shaders"), lwr.ShaderQuery(["/a", "/b"]), lwr.ShaderQuery([])):
            with self.subTest(query=query):
                result, messages = recorded(lambda: query.open("as_noise"))
                self.assertIs(result, False)
                self.assertTrue(any("this build has no OSL runtime" in message for _, message in messages), messages)
                self.assertIs(recorded(lambda: query.open_bytecode("shader s"))[0], False)
                self.assertEqual((query.get_shader_name(), query.get_shader_type(), query.get_num_params()), ("", "", 0))
                self.assertEqual(query.get_metadata(), {})
                with self.assertRaises(IndexError):
                    query.get_param_info(0)

    def test_search_paths_must_be_text(self):
        with self.assertRaises(TypeError) as raised:
            lwr.ShaderQuery(["/a", None])
        self.assertEqual(str(raised.exception), "Incompatible type. Only strings accepted.")
        with self.assertRaises(TypeError):
            lwr.ShaderQuery(b"/a")


if __name__ == "__main__":
    unittest.main()
