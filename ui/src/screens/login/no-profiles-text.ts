/**
 * The "no profiles" line of a role tab: the dictionary text with the word "profiles" replaced by
 * the tab's role word ("Admin" or "Operator"). A text without that word (as in Swahili) is left
 * as it is.
 */
export type RoleTab = 'operator' | 'admin';

export function noProfilesText(text: string, tab: RoleTab): string {
  return text.replace('profiles', tab === 'admin' ? 'Admin' : 'Operator');
}
