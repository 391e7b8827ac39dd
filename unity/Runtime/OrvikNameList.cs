// Builds the LF-separated list text that ORVIK_SetLocoList and ORVIK_SetLocationList take, so that the
// plugin's entries line up one for one with the game's names and the overlay's indices point at them.
using System.Collections.Generic;
using System.Text;

namespace Orvik
{
    public static class OrvikNameList
    {
        /// <summary>
        /// Joins the names with LF. An LF or NUL inside a name would split it or end the text early and
        /// shift every later index, so each becomes a space. A trailing empty name needs one more LF,
        /// because the plugin reads a single LF at the end of the text as no entry.
        /// </summary>
        public static string Join(IList<string> names)
        {
            if (names == null || names.Count == 0) return string.Empty;
            var text = new StringBuilder();
            for (int i = 0; i < names.Count; i++)
            {
                if (i > 0) text.Append('\n');
                string name = names[i];
                if (string.IsNullOrEmpty(name)) continue;
                int start = text.Length;
                text.Append(name);
                text.Replace('\n', ' ', start, name.Length);
                text.Replace('\0', ' ', start, name.Length);
            }
            if (string.IsNullOrEmpty(names[names.Count - 1])) text.Append('\n');
            return text.ToString();
        }
    }
}
