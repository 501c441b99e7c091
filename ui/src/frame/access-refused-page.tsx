/**
 * The page shown instead of the application when the host refuses this page's calls: browser mode
 * opened without the per-run access link (an address typed by hand, a bookmark from an earlier
 * run). It says which link is needed and how to get it.
 *
 * The language setting cannot be read without access, so the page is not drawn in one language:
 * it shows English with Swahili below it, both always. Its texts are therefore fixed, not
 * dictionary entries, which are looked up in the one current language.
 */
import { Icon } from '../widgets/icon';
import './access-refused-page.css';

interface AccessTexts {
  lang: 'en' | 'sw';
  title: string;
  reason: string;
  remedy: string;
}

const kCommand = 'marovi-pos --serve';

const kTexts: readonly AccessTexts[] = [
  {
    lang: 'en',
    title: 'This address needs its access link',
    reason: `Marovi POS in browser mode only answers a page opened with the link that ${kCommand} printed when it started; that link carries the access token of this run. An address typed by hand, or a bookmark from an earlier run, does not have it.`,
    remedy: `To get the link: restart ${kCommand} (or scripts/run) and open the link it prints.`,
  },
  {
    lang: 'sw',
    title: 'Anwani hii inahitaji kiungo chake cha kuingia',
    reason: `Marovi POS katika hali ya kivinjari hujibu tu ukurasa uliofunguliwa kwa kiungo ambacho ${kCommand} ilichapisha ilipoanza; kiungo hicho kina tokeni ya kuingia ya uendeshaji huu. Anwani iliyoandikwa kwa mkono, au alamisho kutoka uendeshaji uliopita, haina tokeni hiyo.`,
    remedy: `Kupata kiungo: anzisha upya ${kCommand} (au scripts/run) kisha fungua kiungo inachochapisha.`,
  },
];

export function AccessRefusedPage() {
  return (
    <main className="access-refused">
      <section className="access-refused-card">
        <Icon name="link_off" className="access-refused-icon" />
        {kTexts.map(({ lang, title, reason, remedy }) => (
          <div key={lang} lang={lang} className="access-refused-language">
            <h1>{title}</h1>
            <p>{reason}</p>
            <p>{remedy}</p>
          </div>
        ))}
      </section>
    </main>
  );
}
