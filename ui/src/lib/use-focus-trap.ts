/**
 * `useFocusTrap(ref, active, first?)`: while `active`, moves the focus into the element (to
 * `first` when given, else its first control) and keeps Tab and Shift+Tab cycling inside it, as a
 * modal dialog must; gives the focus back to where it was when it ends.
 *
 * The focus moves before the browser paints, so a key pressed as soon as the dialog shows (Enter
 * on a scanner's keyboard, for one) already lands inside it.
 */
import { useLayoutEffect, type RefObject } from 'react';

const kFocusable =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function useFocusTrap(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  first?: RefObject<HTMLElement | null>,
): void {
  useLayoutEffect(() => {
    const container = ref.current;
    if (!active || !container) return;
    const previous = document.activeElement as HTMLElement | null;
    const focusables = () => Array.from(container.querySelectorAll<HTMLElement>(kFocusable));
    (first?.current ?? focusables()[0] ?? container).focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const items = focusables();
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      if (event.shiftKey && document.activeElement === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      }
    };
    container.addEventListener('keydown', onKeyDown);
    return () => {
      container.removeEventListener('keydown', onKeyDown);
      previous?.focus?.();
    };
  }, [ref, active, first]);
}
