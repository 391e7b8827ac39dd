// What the window is shown, checked right before each render event: never a destroyed, released or
// stale texture; linear HDR maps copied into an 8-bit sRGB texture of its own; the rectangle upright.
using System;
using UnityEngine;

namespace Orvik
{
    internal sealed class OrvikFrameSource
    {
        // What the plugin holds now, so that only changes cross over.
        IntPtr handedPointer;
        int handedWidth, handedHeight;
        Vector4 handedRect;
        RenderTexture converted;
        RenderTexture loggedConversionOf;

        /// <summary>The texture to blit the map into before the event, or null when the map goes as it is.</summary>
        public RenderTexture ConversionTarget { get; private set; }

        /// <summary>
        /// Hands the plugin the map's current texture and rectangle when they changed, and says whether a
        /// render event may go out now. Not when the map is unset, destroyed or not created (a texture
        /// the game released stays released), nor in the frame it was re-created under the same object:
        /// the plugin then holds no pointer, or the new one for the next frame.
        /// </summary>
        public bool Prepare(int windowId, RenderTexture map, Rect rect, bool flipVertically, UnityEngine.Object context)
        {
            ConversionTarget = null;
            if (map == null || !map.IsCreated())
            {
                HandOver(windowId, IntPtr.Zero, 0, 0, handedRect);
                return false;
            }
            RenderTexture shown = map;
            if (HoldsLinearHdr(map))
            {
                shown = ConvertedCopy(map, context);
                ConversionTarget = shown;
            }
            else
            {
                DestroyCopy();
            }
            // Under multithreaded rendering this waits for the render thread: the price of never
            // handing over the pointer of a texture that was re-created since the last frame.
            IntPtr pointer = shown.GetNativeTexturePtr();
            bool recreated = handedPointer != IntPtr.Zero &&
                             (pointer != handedPointer || shown.width != handedWidth || shown.height != handedHeight);
            HandOver(windowId, pointer, shown.width, shown.height, PluginRect(rect, flipVertically));
            return !recreated;
        }

        /// <summary>Takes the texture away from the plugin when the map is unset, destroyed or released.</summary>
        public void DropIfDead(int windowId, RenderTexture map)
        {
            if (map == null || !map.IsCreated()) HandOver(windowId, IntPtr.Zero, 0, 0, handedRect);
        }

        /// <summary>The window holds nothing of ours any more (it closed, or a new one opens).</summary>
        public void Forget()
        {
            handedPointer = IntPtr.Zero;
            handedWidth = handedHeight = 0;
        }

        /// <summary>Destroys the sRGB copy, if any; the next window logs the conversion again.</summary>
        public void ReleaseConversion()
        {
            DestroyCopy();
            loggedConversionOf = null;
        }

        void DestroyCopy()
        {
            if (converted != null) UnityEngine.Object.Destroy(converted);
            converted = null;
        }

        /// <summary>
        /// The rectangle in the plugin's order (u0, v0 at the window's top left). Unity renders into a
        /// render texture upside down where UVs start at the top (Direct3D), so there the map's top, v =
        /// yMax, goes to the window's top; `flipVertically` is for a texture whose first row is its top.
        /// </summary>
        public static Vector4 PluginRect(Rect rect, bool flipVertically)
        {
            bool topFirst = SystemInfo.graphicsUVStartsAtTop != flipVertically;
            return topFirst ? new Vector4(rect.xMin, rect.yMax, rect.xMax, rect.yMin)
                            : new Vector4(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
        }

        // A float texture in linear colour space holds linear light, which the plugin would show as
        // stored values, far too dark.
        static bool HoldsLinearHdr(RenderTexture map)
        {
            if (QualitySettings.activeColorSpace != ColorSpace.Linear) return false;
            RenderTextureFormat format = map.format;
            return format == RenderTextureFormat.ARGBHalf || format == RenderTextureFormat.ARGBFloat ||
                   format == RenderTextureFormat.RGB111110Float || format == RenderTextureFormat.DefaultHDR;
        }

        RenderTexture ConvertedCopy(RenderTexture map, UnityEngine.Object context)
        {
            if (converted != null && (converted.width != map.width || converted.height != map.height)) DestroyCopy();
            if (converted == null)
            {
                converted = new RenderTexture(map.width, map.height, 0, RenderTextureFormat.ARGB32, RenderTextureReadWrite.sRGB)
                {
                    name = "Orvik sRGB copy of the map",
                    hideFlags = HideFlags.HideAndDontSave,
                };
            }
            // Ours to create, also after the engine lost it (a device reset).
            if (!converted.IsCreated()) converted.Create();
            if (loggedConversionOf != map)
            {
                Debug.Log("Orvik: the map texture '" + map.name + "' is " + map.format + " in linear colour space; the window is shown an 8-bit sRGB copy of it, made after the map's camera each frame.", context);
                loggedConversionOf = map;
            }
            return converted;
        }

        void HandOver(int windowId, IntPtr pointer, int width, int height, Vector4 rect)
        {
            if (pointer == handedPointer && width == handedWidth && height == handedHeight && rect.x == handedRect.x &&
                rect.y == handedRect.y && rect.z == handedRect.z && rect.w == handedRect.w)
                return;
            OrvikNative.ORVIK_SetFrameTexture(windowId, pointer, rect.x, rect.y, rect.z, rect.w);
            handedPointer = pointer;
            handedWidth = width;
            handedHeight = height;
            handedRect = rect;
        }
    }
}
