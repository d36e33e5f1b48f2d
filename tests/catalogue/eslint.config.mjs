// The lint of the catalogue page's script and of the node tests, run from the top of the source tree
// (tests/catalogue/CMakeLists.txt): eslint's recommended rules, each file with the globals it really has.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    // The page's two files are one classic inline script, the texts first: no modules, nothing imported.
    // (catalogue-disks.js between them.) They keep to ES5, which every browser that opens a saved page from disk still runs.
    files: ['htmlmap/catalogue/*.js'],
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      // The typed arrays are older in browsers than the ES2015 that took them in.
      globals: { ...globals.browser, Int32Array: 'readonly', Uint8Array: 'readonly', Float64Array: 'readonly' },
    },
    // ES5 has no catch without a binding, so an unused one is no fault here.
    rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] },
  },
  {
    // The texts also load in node for their unit tests, through module.exports when there is a module.
    files: ['htmlmap/catalogue/catalogue-text.js', 'htmlmap/catalogue/catalogue-disks.js'],
    languageOptions: { globals: { module: 'readonly' } },
  },
  {
    files: ['htmlmap/catalogue/catalogue.js'],
    languageOptions: { globals: { CatalogueText: 'readonly', CatalogueDisks: 'readonly' } },
  },
  {
    files: ['tests/catalogue/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node } },
  },
  {
    files: ['tests/catalogue/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
  },
];
